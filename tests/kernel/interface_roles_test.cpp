// Which host interfaces take the Wi-Fi ("en0") and cellular ("pdp_ip0") roles.
#include "platform/kernel/InterfaceRoles.h"

#include "platform/kernel/LinkCounters.h"
#include "tests/support/Netns.h"
#include "tests/support/SysfsTree.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <utility>

namespace quovan {
namespace {

InterfaceKinds kinds(QStringList wireless, QStringList wwan)
{
    InterfaceKinds k;
    k.isWireless = [wireless](const QString& n) { return wireless.contains(n); };
    k.isWwan = [wwan](const QString& n) { return wwan.contains(n); };
    return k;
}

TEST(InterfaceRoles, MappingTable)
{
    struct Case {
        const char* what;
        QStringList hosts;
        QStringList wireless;
        QStringList wwan;
        QStringList expected;
    } cases[] = {
        {"first wireless and first wwan take the roles",
         {"lo", "enp3s0", "wlp2s0", "wlan1", "wwan0", "wwan1"}, {"wlp2s0", "wlan1"}, {"wwan0", "wwan1"},
         {"lo", "enp3s0", "en0", "wlan1", "pdp_ip0", "wwan1"}},
        {"a literal name wins, in any case",
         {"wlp2s0", "EN0", "wwan0", "pdp_ip0"}, {"wlp2s0"}, {"wwan0"}, {"wlp2s0", "EN0", "wwan0", "pdp_ip0"}},
        {"nothing wireless or wwan", {"lo", "eth0"}, {}, {}, {"lo", "eth0"}},
        {"one interface never takes both roles", {"wx0"}, {"wx0"}, {"wx0"}, {"en0"}},
        {"empty list", {}, {"a"}, {"b"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mapInterfaceNames(c.hosts, kinds(c.wireless, c.wwan)), c.expected);
    }
}

TEST(InterfaceRoles, TheWifiRoleFallsToThePhysicalWiredLinkOfTheKernelsTree)
{
    SysfsTree tree;
    for (const auto& [name, kind] : std::initializer_list<std::pair<QString, QString>>{
             {"lo", "loopback"}, {"eth0", "ether"}, {"enp3s0", "ether"}, {"br0", "bridge"}, {"veth7", "veth"},
             {"tun0", "tunnel"}, {"wlan0", "wireless"}, {"wwan0", "wwan"}, {"usb0", "wwan"}})
        tree.add(name, kind);
    const InterfaceKinds kinds = InterfaceKinds::fromSysfs(tree.path());
    struct Case {
        const char* what;
        QStringList hosts;
        QStringList expected;
    } cases[] = {
        {"a physical eth0 alone", {"lo", "eth0"}, {"lo", "en0"}},
        {"beside a bridge, a veth and a tunnel",
         {"lo", "br0", "veth7", "tun0", "eth0"}, {"lo", "br0", "veth7", "tun0", "en0"}},
        {"the first of two wired links", {"enp3s0", "eth0"}, {"en0", "eth0"}},
        {"beside a wireless one, the wireless one", {"eth0", "wlan0"}, {"eth0", "en0"}},
        {"a literal en0 wins over both", {"eth0", "wlan0", "En0"}, {"eth0", "wlan0", "En0"}},
        {"only virtual links", {"lo", "br0", "veth7", "tun0"}, {"lo", "br0", "veth7", "tun0"}},
        {"a modem with a device is cellular, never wired",
         {"usb0", "eth0"}, {"pdp_ip0", "en0"}},
        {"not in the tree at all", {"eth9"}, {"eth9"}},
        {"a name that is no folder of the tree", {"../eth0", "."}, {"../eth0", "."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mapInterfaceNames(c.hosts, kinds), c.expected);
    }

    // The default kinds read the tree a test gives.
    InterfaceKinds::setSysfsNetRootForTesting(tree.path());
    EXPECT_EQ(mapInterfaceNames({"lo", "eth0"}), QStringList({"lo", "en0"}));
    InterfaceKinds::setSysfsNetRootForTesting(QString());
    EXPECT_EQ(InterfaceKinds::sysfsNetRoot(), "/sys/class/net");
}

TEST(InterfaceRoles, KernelCountersOfANamespaceCarryTheRoleNames)
{
    QUOVAN_REQUIRE_ROOT();
    SysfsTree sysfs;
    sysfs.add("eth0", "ether");
    InterfaceKinds::setSysfsNetRootForTesting(sysfs.path());
    struct RealRoot {
        ~RealRoot() { InterfaceKinds::setSysfsNetRootForTesting(QString()); }
    } restore;
    struct Case {
        const char* what;
        const char* links; // made in the namespace
        QStringList expected;
    } cases[] = {
        {"a wired desktop: eth0 plays Wi-Fi", "ip link add eth0 type veth peer name peer0", {"lo", "en0", "peer0"}},
        {"a veth named en0 still wins", "ip link add eth0 type veth peer name en0", {"lo", "eth0", "en0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetNamespace ns;
        ASSERT_TRUE(ns.ok());
        ASSERT_TRUE(ns.exec(c.links));
        EnterNetNamespace inside(ns);
        ASSERT_TRUE(inside.ok());
        std::vector<LinkCounters> links;
        ASSERT_EQ(NetlinkCounterSource().readLinks(links), CounterReadOk);
        QStringList names;
        for (const LinkCounters& link : links)
            names << link.name;
        names.sort();
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(names, expected);
    }
}

TEST(InterfaceRoles, MissingKindTestsLeaveNamesAlone)
{
    EXPECT_EQ(mapInterfaceNames({"wlan0", "wwan0"}, InterfaceKinds{}), QStringList({"wlan0", "wwan0"}));
}

} // namespace
} // namespace quovan
