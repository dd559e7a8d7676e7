#include "platform/services/Resources.h"
#include "platform/foundation/Plist.h"
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStringDecoder>

namespace quovan {
namespace {

QMutex indexLock;
std::optional<QHash<QString, QString>> fileIndex; // file name -> resource path
QString root = QStringLiteral(":/");

const QHash<QString, QString>& index()
{
    QMutexLocker lock(&indexLock);
    if (!fileIndex) {
        QHash<QString, QString> found;
        QStringList paths;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
        // Shallowest first, then alphabetical, so the choice never depends on iteration order.
        std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
            const auto da = a.count(QLatin1Char('/')), db = b.count(QLatin1Char('/'));
            return da != db ? da < db : a < b;
        });
        for (const QString& p : paths) {
            const QString fileName = p.section(QLatin1Char('/'), -1);
            if (!found.contains(fileName))
                found.insert(fileName, p);
        }
        fileIndex = std::move(found);
    }
    return *fileIndex;
}

} // namespace

QString Resources::pathForResource(const QString& name, const QString& type)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1String("..")))
        return {};
    const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    return index().value(fileName);
}

std::optional<QByteArray> Resources::dataWithContentsOfResource(const QString& name, const QString& type)
{
    const QString path = pathForResource(name, type);
    if (path.isEmpty())
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

std::optional<QString> Resources::stringWithContentsOfResource(const QString& name, const QString& type)
{
    const auto data = dataWithContentsOfResource(name, type);
    if (!data)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(*data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QVariant> Resources::propertyListResource(const QString& name, const QString& type)
{
    const auto data = dataWithContentsOfResource(name, type);
    if (!data)
        return std::nullopt;
    return plistFromXml(*data);
}

QString Resources::applicationVersion()
{
    if (const auto info = propertyListResource(QStringLiteral("Info"), QStringLiteral("plist"))) {
        const QString v = info->toMap().value(QStringLiteral("CFBundleShortVersionString")).toString();
        if (!v.isEmpty())
            return v;
    }
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QStringLiteral("1.0") : v;
}

void Resources::setRootForTesting(const QString& folder)
{
    QMutexLocker lock(&indexLock);
    root = folder.isEmpty() ? QStringLiteral(":/") : folder;
    fileIndex.reset();
}

} // namespace quovan
