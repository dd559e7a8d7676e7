#include "platform/foundation/Paths.h"

#include <QDir>

namespace quovan {

namespace {

// The XDG base folder named by variable, or $HOME/fallback. A relative value
// is ignored, as the base-directory rules say.
QString xdgBase(const char* variable, const char* fallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback));
}

QString ensured(const QString& folder)
{
    QDir().mkpath(folder);
    return folder;
}

} // namespace

QString dataDirectory()
{
    return ensured(xdgBase("XDG_DATA_HOME", ".local/share") + QStringLiteral("/quovan"));
}

QString documentsDirectory()
{
    return ensured(dataDirectory() + QStringLiteral("/Documents"));
}

QString preferencesFilePath()
{
    return ensured(xdgBase("XDG_CONFIG_HOME", ".config") + QStringLiteral("/quovan")) +
           QStringLiteral("/preferences.plist");
}

} // namespace quovan
