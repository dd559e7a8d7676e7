#include "platform/services/CrashReporter.h"
#include "platform/foundation/Paths.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace quovan {

CrashReporter& CrashReporter::sharedReporter()
{
    static CrashReporter reporter;
    return reporter;
}

bool CrashReporter::isValidApiKey(const QString& key)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{40}$"));
    return hex.match(key).hasMatch();
}

QString CrashReporter::markerPath() const
{
    const QString folder = folder_.isEmpty() ? QDir(documentsDirectory()).absoluteFilePath(QStringLiteral("..")) : folder_;
    return QDir(folder).absoluteFilePath(QStringLiteral(".session-running"));
}

bool CrashReporter::startWithApiKey(const QString& apiKey)
{
    if (started_ || !isValidApiKey(apiKey))
        return started_;
    const QString path = markerPath();
    crashedLast_ = QFile::exists(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile marker(path);
    if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        marker.write(QByteArray::number(QCoreApplication::applicationPid()));
    started_ = true;
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this]() { sessionEnded(); });
    return true;
}

void CrashReporter::sessionEnded()
{
    if (started_)
        QFile::remove(markerPath());
}

void CrashReporter::setMarkerFolderForTesting(const QString& folder) { folder_ = folder; }

void CrashReporter::resetForTesting()
{
    started_ = false;
    crashedLast_ = false;
}

} // namespace quovan
