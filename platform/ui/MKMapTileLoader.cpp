#include "platform/ui/MKMapTileLoader.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Resources.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>

namespace quovan {

namespace {

constexpr qint64 kRetryAfterMs = 5 * 60 * 1000;
constexpr qint64 kMaxTileBytes = 1 << 20;
constexpr int kFreshDays = 7;
constexpr std::size_t kMaxQueued = 64;

// A tile decoded whole, or a null image when it is not of a tile's size: its
// header is read first, so a small file that would decode huge costs nothing.
QImage decodeTile(QIODevice* device)
{
    QImageReader reader(device);
    const QSize size = reader.size();
    if (size != QSize(256, 256) && size != QSize(512, 512))
        return QImage();
    return reader.read();
}

QImage decodeTile(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodeTile(&buffer);
}

QString& defaultAddress()
{
    static QString address;
    return address;
}

bool usableAddress(const QString& address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty() &&
           address.contains(QLatin1String("{z}")) && address.contains(QLatin1String("{x}")) &&
           address.contains(QLatin1String("{y}"));
}

QString cacheRoot()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/quovan/tiles");
}

} // namespace

MKMapTileLoader& MKMapTileLoader::shared()
{
    static MKMapTileLoader* loader = new MKMapTileLoader();
    return *loader;
}

MKMapTileLoader::MKMapTileLoader() : memory_(kMaxMemoryBytes)
{
    clock_.start();
}

void MKMapTileLoader::setDefaultTileAddress(const QString& address)
{
    defaultAddress() = address;
}

QString MKMapTileLoader::tileAddress() const
{
    const QVariant set = UserDefaults::standard().objectForKey(kTileAddressKey);
    const QString address = set.isValid() ? UserDefaults::standard().stringForKey(kTileAddressKey).value_or(QString())
                                          : defaultAddress();
    return usableAddress(address.trimmed()) ? address.trimmed() : QString();
}

QString MKMapTileLoader::cacheFile(const QString& address, int z, int x, int y) const
{
    // One folder per tile source, so that another address never shows old tiles.
    const QByteArray source = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("%1/%2/%3/%4/%5.png")
        .arg(cacheRoot(), QString::fromLatin1(source))
        .arg(z)
        .arg(x)
        .arg(y);
}

std::optional<QImage> MKMapTileLoader::tile(int z, int x, int y)
{
    const QString address = tileAddress();
    const int n = 1 << z;
    if (address.isEmpty() || z < 0 || z > 19 || x < 0 || y < 0 || x >= n || y >= n)
        return std::nullopt;
    const QString key = QStringLiteral("%1|%2/%3/%4").arg(address).arg(z).arg(x).arg(y);
    if (const QImage* image = memory_.object(key))
        return *image;

    const QString file = cacheFile(address, z, x, y);
    const QFileInfo info(file);
    std::optional<QImage> onDisk;
    if (info.exists()) {
        QFile cached(file);
        const QImage image = cached.open(QIODevice::ReadOnly) ? decodeTile(&cached) : QImage();
        if (!image.isNull()) {
            remember(key, image);
            onDisk = image;
            if (info.lastModified().daysTo(QDateTime::currentDateTime()) < kFreshDays)
                return onDisk;
        }
    }

    const auto failed = failedAt_.constFind(key);
    if (failed != failedAt_.constEnd() && clock_.elapsed() - *failed < kRetryAfterMs)
        return onDisk;
    for (const Fetch& f : queue_)
        if (f.key == key)
            return onDisk;
    for (const Fetch& f : running_)
        if (f.key == key)
            return onDisk;
    QString target = address;
    target.replace(QLatin1String("{z}"), QString::number(z))
        .replace(QLatin1String("{x}"), QString::number(x))
        .replace(QLatin1String("{y}"), QString::number(y));
    // The newest wish first: what is on screen now matters more than what was.
    queue_.push_front(Fetch{key, QUrl(target), file, 0, {}});
    if (queue_.size() > kMaxQueued)
        queue_.pop_back();
    startNext();
    return onDisk;
}

void MKMapTileLoader::startNext()
{
    while (running_.size() < kMaxConnections && !queue_.empty()) {
        Fetch fetch = std::move(queue_.front());
        queue_.pop_front();
        HttpRequest request;
        request.url = fetch.url;
        request.headers = {{"User-Agent", QStringLiteral("quovan/%1 (desktop data-usage monitor)")
                                              .arg(Resources::applicationVersion())
                                              .toUtf8()},
                           {"Accept", "image/png,image/*"}};
        request.maxReplyBytes = kMaxTileBytes;
        QPointer<HttpConnection> connection = HttpConnection::start(request, this);
        if (connection)
            running_.insert(connection.data(), std::move(fetch));
    }
}

void MKMapTileLoader::connectionDidReceiveResponse(HttpConnection* connection, int statusCode)
{
    auto it = running_.find(connection);
    if (it != running_.end())
        it->status = statusCode;
}

void MKMapTileLoader::connectionDidReceiveData(HttpConnection* connection, const QByteArray& data)
{
    auto it = running_.find(connection);
    if (it == running_.end())
        return;
    it->body += data;
}

void MKMapTileLoader::connectionDidFail(HttpConnection* connection, const QString&)
{
    finish(connection, false);
}

void MKMapTileLoader::connectionDidFinishLoading(HttpConnection* connection)
{
    finish(connection, true);
}

void MKMapTileLoader::finish(HttpConnection* connection, bool ok)
{
    auto it = running_.find(connection);
    if (it == running_.end())
        return;
    const Fetch fetch = std::move(*it);
    running_.erase(it);
    QImage image;
    if (ok && fetch.status == 200)
        image = decodeTile(fetch.body);
    if (image.isNull()) {
        failedAt_.insert(fetch.key, clock_.elapsed());
    } else {
        failedAt_.remove(fetch.key);
        remember(fetch.key, image);
        writeFileAtomically(fetch.file, fetch.body);
        Q_EMIT tileArrived();
    }
    startNext();
}

void MKMapTileLoader::remember(const QString& key, const QImage& image)
{
    memory_.insert(key, new QImage(image), image.sizeInBytes());
}

void MKMapTileLoader::resetForTesting()
{
    for (auto it = running_.begin(); it != running_.end(); ++it)
        it.key()->cancel();
    running_.clear();
    queue_.clear();
    failedAt_.clear();
    memory_.clear();
}

} // namespace quovan
