#pragma once
// Linux has no "en0" (Wi-Fi) or "pdp_ip0" (cellular). Each role maps to a host
// interface: one literally named so (any case) wins; otherwise Wi-Fi is the
// first wireless interface and cellular the first WWAN one. Everything above
// this layer sees the mapped names and keeps its own name rules.
#include <QString>
#include <QStringList>
#include <functional>

namespace quovan {

struct InterfaceKinds {
    std::function<bool(const QString& hostName)> isWireless;
    std::function<bool(const QString& hostName)> isWwan;
    static InterfaceKinds fromSysfs(); // /sys/class/net/<name>/wireless, DEVTYPE=wwan or a ww* name
};

// The names the system sees for hostNames (same order): the chosen Wi-Fi
// interface becomes "en0", the chosen cellular one "pdp_ip0", others unchanged.
QStringList mapInterfaceNames(const QStringList& hostNames, const InterfaceKinds& kinds = InterfaceKinds::fromSysfs());

} // namespace quovan
