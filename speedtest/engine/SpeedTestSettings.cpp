#include "speedtest/engine/SpeedTestSettings.h"

#include "platform/foundation/UserDefaults.h"

#include <QRegularExpression>

namespace quovan {

namespace {

QString stringSetting(const QString& key, const QString& fallback = QString())
{
    const auto value = UserDefaults::standard().stringForKey(key);
    return value ? value->trimmed() : fallback;
}

} // namespace

QString SpeedTestSettings::serviceAddress()
{
    return stringSetting(kServiceAddressKey);
}

QString SpeedTestSettings::lookupAddress()
{
    return stringSetting(kLookupAddressKey);
}

QString SpeedTestSettings::sharingAddress()
{
    return stringSetting(kSharingAddressKey);
}

QString SpeedTestSettings::poolPattern()
{
    const QString pattern = stringSetting(kPoolPatternKey);
    return pattern.contains(QLatin1String("%@")) ? pattern : kDefaultPoolPattern;
}

QString SpeedTestSettings::poolHostForSite(const QString& site)
{
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    if (!label.match(site).hasMatch())
        return QString();
    QString host = poolPattern();
    host.replace(host.indexOf(QLatin1String("%@")), 2, site);
    return host;
}

} // namespace quovan
