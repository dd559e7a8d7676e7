#include "platform/services/WifiInfo.h"

#include "platform/services/WifiInfoBus.h"

#include <QDBusObjectPath>

namespace quovan {

namespace {

std::function<QString()>& ssidOverride()
{
    static std::function<QString()> source;
    return source;
}

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");

QString ssidFromNetworkManager()
{
    if (!systemBusHasService(kService))
        return QString();
    const QVariant devices =
        systemBusProperty(kService, QStringLiteral("/org/freedesktop/NetworkManager"), kService, QStringLiteral("Devices"));
    for (const QString& device : objectPathList(devices)) {
        constexpr uint kWifiDeviceType = 2;
        const QVariant type =
            systemBusProperty(kService, device, kService + QStringLiteral(".Device"), QStringLiteral("DeviceType"));
        if (type.toUInt() != kWifiDeviceType)
            continue;
        const QVariant ap = systemBusProperty(kService, device, kService + QStringLiteral(".Device.Wireless"),
                                              QStringLiteral("ActiveAccessPoint"));
        const QString apPath = ap.value<QDBusObjectPath>().path();
        if (apPath.isEmpty() || apPath == QLatin1String("/"))
            continue;
        const QByteArray ssid =
            systemBusProperty(kService, apPath, kService + QStringLiteral(".AccessPoint"), QStringLiteral("Ssid"))
                .toByteArray();
        if (!ssid.isEmpty())
            return QString::fromUtf8(ssid);
    }
    return QString();
}

} // namespace

QString WifiInfo::currentSsid()
{
    if (ssidOverride())
        return ssidOverride()();
    return ssidFromNetworkManager();
}

void WifiInfo::setSsidSourceForTesting(std::function<QString()> source)
{
    ssidOverride() = std::move(source);
}

} // namespace quovan
