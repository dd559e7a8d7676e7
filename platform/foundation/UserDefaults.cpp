#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/LaunchWrites.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"

#include <QCoreApplication>
#include <QFile>

#include <cmath>
#include <limits>
#include <mutex>

namespace quovan {

struct UserDefaults::Impl : std::enable_shared_from_this<UserDefaults::Impl> {
    QString path;
    mutable std::mutex mutex;
    QVariantMap values;
    bool dirty = false;
    bool flushQueued = false;
    // The file on disk could not be used: move it aside before replacing it.
    bool keepBadFile = false;

    explicit Impl(QString p) : path(std::move(p)) {}
    ~Impl()
    {
        // Like the platform's store, changes not synchronized yet reach the
        // disk when the store goes away (the program quits).
        if (dirty)
            writeLocked();
    }

    void load()
    {
        if (!QFile::exists(path))
            return;
        QString error;
        const auto root = readPlistFile(path, &error);
        if (root && root->typeId() == QMetaType::QVariantMap) {
            values = root->toMap();
            return;
        }
        if (root)
            error = QStringLiteral("%1: the top level is not a dictionary").arg(path);
        systemLog(QStringLiteral("user defaults: %1; starting empty, the file will be kept as %2.bad")
                      .arg(error, path));
        keepBadFile = true;
    }

    bool writeLocked()
    {
        if (keepBadFile) {
            if (!keepBadFileAside(path)) {
                systemLog(QStringLiteral("user defaults: cannot move %1 aside; not written").arg(path));
                return false;
            }
            keepBadFile = false;
        }
        QString error;
        if (!writePlistFile(path, values, &error)) {
            systemLog(QStringLiteral("user defaults: %1").arg(error));
            return false;
        }
        dirty = false;
        return true;
    }

    // Changes reach the disk without an explicit synchronize: once per pass
    // of the event loop, and at quit.
    void queueFlushLocked()
    {
        dirty = true;
        auto* app = QCoreApplication::instance();
        if (flushQueued || !app)
            return;
        flushQueued = true;
        std::weak_ptr<Impl> weak = shared_from_this();
        QMetaObject::invokeMethod(
            app,
            [weak] {
                if (auto self = weak.lock()) {
                    std::lock_guard lock(self->mutex);
                    self->flushQueued = false;
                    if (self->dirty)
                        self->writeLocked();
                }
            },
            Qt::QueuedConnection);
    }
};

namespace {

std::mutex g_standardMutex;
std::unique_ptr<UserDefaults> g_standard;

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isReal(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

qint64 truncated(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

// The number a string begins with, read the C way ("12", " 3.5", "-1e3"); 0 when none.
double leadingNumber(const QString& text)
{
    const QByteArray s = text.trimmed().toLatin1();
    char* end = nullptr;
    const double d = std::strtod(s.constData(), &end);
    return end == s.constData() ? 0 : d;
}

} // namespace

UserDefaults& UserDefaults::standard()
{
    std::lock_guard lock(g_standardMutex);
    if (!g_standard)
        g_standard = std::make_unique<UserDefaults>(preferencesFilePath());
    return *g_standard;
}

void UserDefaults::resetStandardForTesting()
{
    std::lock_guard lock(g_standardMutex);
    g_standard.reset();
}

UserDefaults::UserDefaults(QString filePath) : d(std::make_shared<Impl>(std::move(filePath)))
{
    d->load();
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard lock(d->mutex);
    return d->values.value(key);
}

void UserDefaults::setObject(const QVariant& value, const QString& key)
{
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    QString error;
    if (!plistToXml(value, &error)) {
        systemLog(QStringLiteral("user defaults: \"%1\" not stored: %2").arg(key, error));
        return;
    }
    std::lock_guard lock(d->mutex);
    d->values.insert(key, value);
    d->queueFlushLocked();
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    std::lock_guard lock(d->mutex);
    if (d->values.remove(key) > 0)
        d->queueFlushLocked();
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (isReal(v))
        return truncated(v.toDouble());
    if (v.typeId() == QMetaType::ULongLong)
        return qint64(v.toULongLong()); // same 64 bits, as the platform's number does
    if (isNumber(v))
        return v.toLongLong();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 whole = v.toString().trimmed().toLongLong(&ok);
        return ok ? whole : truncated(leadingNumber(v.toString()));
    }
    return 0;
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (isNumber(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString)
        return leadingNumber(v.toString());
    return 0;
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (isReal(v))
        return v.toDouble() != 0;
    if (isNumber(v))
        return v.toULongLong() != 0;
    if (v.typeId() == QMetaType::QString) {
        // "YES", "true", "1".."9" after optional sign and zeros are true.
        QString s = v.toString().trimmed();
        if (s.startsWith(QLatin1Char('+')) || s.startsWith(QLatin1Char('-')))
            s.remove(0, 1);
        while (s.startsWith(QLatin1Char('0')))
            s.remove(0, 1);
        if (s.isEmpty())
            return false;
        const QChar c = s.at(0);
        return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t') ||
               (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
    }
    return false;
}

std::optional<QString> UserDefaults::stringForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

std::optional<QVariantMap> UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return v.toMap();
}

std::optional<QDateTime> UserDefaults::dateForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    return v.toDateTime();
}

void UserDefaults::setInteger(qint64 value, const QString& key) { setObject(QVariant(value), key); }
void UserDefaults::setBool(bool value, const QString& key) { setObject(QVariant(value), key); }
void UserDefaults::setDouble(double value, const QString& key) { setObject(QVariant(value), key); }

bool UserDefaults::synchronize()
{
    std::lock_guard lock(d->mutex);
    if (!d->dirty)
        return true;
    if (LaunchWrites::held()) {
        d->queueFlushLocked();
        return true;
    }
    return d->writeLocked();
}

QString UserDefaults::filePath() const
{
    return d->path;
}

} // namespace quovan
