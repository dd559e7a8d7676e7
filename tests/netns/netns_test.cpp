#include "tests/support/Netns.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <net/if.h>

namespace quovan {

TEST(NetNamespaceFixture, VethVisibleOnlyInside)
{
    QUOVAN_REQUIRE_ROOT();
    NetNamespace ns;
    ASSERT_TRUE(ns.ok());
    ASSERT_TRUE(ns.exec("ip link add en0 type veth peer name peer0"));
    EXPECT_EQ(if_nametoindex("peer0"), 0u);
    {
        EnterNetNamespace inside(ns);
        ASSERT_TRUE(inside.ok());
        EXPECT_NE(if_nametoindex("peer0"), 0u);
    }
    EXPECT_EQ(if_nametoindex("peer0"), 0u);
}

} // namespace quovan
