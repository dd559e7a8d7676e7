#pragma once
// Linux has no "en0" (Wi-Fi) or "pdp_ip0" (cellular). Each role maps to a host
// interface, by one rule for the whole program (usage accounting, device
// facts, speed test and trace all see the mapped names):
// - Wi-Fi: an interface literally named "en0" (any case), else the first
//   wireless one, else the first physical wired Ethernet one (a device behind
//   it; never a bridge, veth, tunnel or loopback), since on a wired desktop
//   that link plays the Wi-Fi role;
// - cellular: one literally named "pdp_ip0" (any case), else the first WWAN one.
// Everything above this layer keeps its own name rules.
#include <QString>
#include <QStringList>
#include <functional>

namespace quovan {

struct InterfaceKinds {
    std::function<bool(const QString& hostName)> isWireless;
    std::function<bool(const QString& hostName)> isWwan;
    std::function<bool(const QString& hostName)> isWiredEthernet;
    // From the kernel's per-interface folders under root: "wireless" or
    // "phy80211" for wireless; DEVTYPE=wwan in "uevent" or a ww* name for WWAN;
    // a "device" link, link type 1 (Ethernet) and no "bridge" folder for wired.
    static InterfaceKinds fromSysfs(const QString& root = sysfsNetRoot());

    // "/sys/class/net" unless a test gave another tree.
    static QString sysfsNetRoot();
    // Tests: a made-up tree of interface folders (empty: the real one).
    static void setSysfsNetRootForTesting(const QString& root);
};

// The names the system sees for hostNames (same order): the chosen Wi-Fi
// interface becomes "en0", the chosen cellular one "pdp_ip0", others unchanged.
QStringList mapInterfaceNames(const QStringList& hostNames, const InterfaceKinds& kinds = InterfaceKinds::fromSysfs());

} // namespace quovan
