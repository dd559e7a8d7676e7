// Which host interfaces take the Wi-Fi ("en0") and cellular ("pdp_ip0") roles.
#include "platform/kernel/InterfaceRoles.h"

#include <gtest/gtest.h>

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

TEST(InterfaceRoles, MissingKindTestsLeaveNamesAlone)
{
    EXPECT_EQ(mapInterfaceNames({"wlan0", "wwan0"}, InterfaceKinds{}), QStringList({"wlan0", "wwan0"}));
}

} // namespace
} // namespace quovan
