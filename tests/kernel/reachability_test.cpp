// Reachability from the kernel's route, inside namespaces made here.
#include "platform/kernel/Reachability.h"
#include "tests/support/Netns.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace quovan {
namespace {

int statusInside(const NetNamespace& ns)
{
    EnterNetNamespace inside(ns);
    EXPECT_TRUE(inside.ok());
    return internetReachabilityStatus();
}

TEST(Reachability, DefaultRouteInterfaceDecides)
{
    QUOVAN_REQUIRE_ROOT();
    struct Case {
        const char* interfaceName;
        const char* route;
        int expected;
    } cases[] = {
        {"en0", "default via 10.66.0.2", ReachableViaWiFi},
        {"pdp_ip0", "default via 10.66.0.2", ReachableViaWWAN},
        {"PDP_IP0", "default via 10.66.0.2", ReachableViaWWAN},
        {"eth7", "default via 10.66.0.2", NotReachable},
        {"pdp_ip1", "default via 10.66.0.2", NotReachable},
        {"en0", "", NotReachable},                        // only the local subnet
        {"en0", "unreachable default", NotReachable},
        {"en0", "192.0.2.0/24 via 10.66.0.2", ReachableViaWiFi}, // any route that covers the address
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.interfaceName) + " / " + c.route);
        NetNamespace ns;
        ASSERT_TRUE(ns.ok());
        QString setup = QStringLiteral("ip link add %1 type veth peer name peer0 && ip link set peer0 up && "
                                       "ip addr add 10.66.0.1/24 dev %1 && ip link set %1 up")
                            .arg(QLatin1String(c.interfaceName));
        if (*c.route)
            setup += QStringLiteral(" && ip route add ") + QLatin1String(c.route);
        QString out;
        ASSERT_TRUE(ns.exec(setup, &out)) << out.toStdString();
        ASSERT_TRUE(ns.waitForCarrier(QLatin1String(c.interfaceName), true));
        EXPECT_EQ(statusInside(ns), c.expected);
    }
}

TEST(Reachability, RouteOverALinkWithoutCarrierLeadsNowhere)
{
    QUOVAN_REQUIRE_ROOT();
    NetNamespace ns;
    ASSERT_TRUE(ns.ok());
    ASSERT_TRUE(ns.exec("ip link add en0 type veth peer name peer0 && ip link set peer0 up && "
                        "ip addr add 10.66.0.1/24 dev en0 && ip link set en0 up && ip route add default via 10.66.0.2"));
    ASSERT_TRUE(ns.waitForCarrier("en0", true));
    ASSERT_EQ(statusInside(ns), ReachableViaWiFi);
    ASSERT_TRUE(ns.exec("ip link set peer0 down"));
    ASSERT_TRUE(ns.waitForCarrier("en0", false));
    EXPECT_EQ(statusInside(ns), NotReachable);
}

TEST(Reachability, AnswerIsFreshOnEachCall)
{
    QUOVAN_REQUIRE_ROOT();
    NetNamespace ns;
    ASSERT_TRUE(ns.ok());
    ASSERT_TRUE(ns.exec("ip link add en0 type veth peer name p0 && ip link add pdp_ip0 type veth peer name p1 && "
                        "ip link set p0 up && ip link set p1 up && ip addr add 10.66.0.1/24 dev en0 && "
                        "ip addr add 10.67.0.1/24 dev pdp_ip0 && ip link set en0 up && ip link set pdp_ip0 up"));
    ASSERT_TRUE(ns.waitForCarrier("en0", true));
    ASSERT_TRUE(ns.waitForCarrier("pdp_ip0", true));
    EXPECT_EQ(statusInside(ns), NotReachable);
    ASSERT_TRUE(ns.exec("ip route add default via 10.67.0.2"));
    EXPECT_EQ(statusInside(ns), ReachableViaWWAN);
    ASSERT_TRUE(ns.exec("ip route replace default via 10.66.0.2"));
    EXPECT_EQ(statusInside(ns), ReachableViaWiFi);
}

TEST(Reachability, ScriptedStatusOverridesTheKernel)
{
    setInternetReachabilityStatusForTesting([] { return ReachableViaWWAN; });
    EXPECT_EQ(internetReachabilityStatus(), ReachableViaWWAN);
    setInternetReachabilityStatusForTesting({});
    const int real = internetReachabilityStatus();
    EXPECT_TRUE(real == 0 || real == 1 || real == 2);
}

} // namespace
} // namespace quovan
