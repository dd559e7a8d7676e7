#include "platform/kernel/InterfaceRoles.h"

#include <QFile>
#include <QFileInfo>

namespace quovan {

InterfaceKinds InterfaceKinds::fromSysfs()
{
    InterfaceKinds k;
    k.isWireless = [](const QString& name) {
        return QFileInfo::exists("/sys/class/net/" + name + "/wireless")
            || QFileInfo::exists("/sys/class/net/" + name + "/phy80211");
    };
    k.isWwan = [](const QString& name) {
        if (name.startsWith("ww"))
            return true;
        QFile uevent("/sys/class/net/" + name + "/uevent");
        return uevent.open(QIODevice::ReadOnly) && uevent.readAll().contains("DEVTYPE=wwan");
    };
    return k;
}

QStringList mapInterfaceNames(const QStringList& hostNames, const InterfaceKinds& kinds)
{
    auto hasLiteral = [&](const QString& role) {
        for (const QString& n : hostNames)
            if (n.compare(role, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QStringList mapped = hostNames;
    auto assign = [&](const QString& role, const std::function<bool(const QString&)>& test) {
        if (hasLiteral(role) || !test)
            return;
        for (int i = 0; i < hostNames.size(); ++i) {
            if (mapped[i] == hostNames[i] && test(hostNames[i])) {
                mapped[i] = role;
                return;
            }
        }
    };
    assign(QStringLiteral("en0"), kinds.isWireless);
    assign(QStringLiteral("pdp_ip0"), kinds.isWwan);
    return mapped;
}

} // namespace quovan
