// Real kernel counters: veth interfaces inside network namespaces made here
// carry a known number of bytes, and one sample of the whole usage model
// accounts them to the right interface.
#include "platform/kernel/LinkCounters.h"
#include "tests/support/Netns.h"
#include "tests/support/TestEnv.h"
#include "tests/support/UsageFixture.h"
#include "usage/model/QuovanUsageModel.h"

#include <gtest/gtest.h>

namespace quovan {

namespace {

// UDP datagrams of a known payload, sent by python3 inside a namespace.
QString sendUdp(const QString& to, int count, int payload)
{
    return QStringLiteral("python3 -c \"import socket\n"
                          "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                          "for _ in range(%2): s.sendto(b'x' * %3, ('%1', 9))\"")
        .arg(to)
        .arg(count)
        .arg(payload);
}

// Per datagram: UDP, IPv4 and Ethernet headers; then a little for ARP. IPv6
// is off, so no neighbour chatter; the receivers drop the datagrams before
// UDP sees them (the interface counts them first), so no ICMP answers.
constexpr ByteCount kPerPacket = 8 + 20 + 14;
constexpr ByteCount kSlack = 2048;

bool quietNamespace(const NetNamespace& ns)
{
    return ns.exec("sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1 && "
                   "nft add table inet qv && "
                   "nft add chain inet qv in '{ type filter hook input priority 0; }' && "
                   "nft add rule inet qv in udp dport 9 drop");
}

struct Link {
    QString name;   // inside the monitored namespace
    QString subnet; // 10.77.N
    bool downAtSample = false;
};

// Makes `name` in ns with its peer in peerNs, addressed subnet.1 / subnet.2,
// both ends up and passing traffic.
bool makeLink(const NetNamespace& ns, const NetNamespace& peerNs, const Link& link, int index)
{
    const QString peer = QStringLiteral("qvpeer%1").arg(index);
    return ns.exec(QStringLiteral("ip link add %1 type veth peer name %2 netns %3")
                       .arg(link.name, peer, peerNs.name())) &&
           ns.exec(QStringLiteral("ip addr add %1.1/24 dev %2 && ip link set %2 up").arg(link.subnet, link.name)) &&
           peerNs.exec(QStringLiteral("ip addr add %1.2/24 dev %2 && ip link set %2 up").arg(link.subnet, peer)) &&
           ns.waitForCarrier(link.name) && peerNs.waitForCarrier(peer);
}

void expectAround(ByteCount measured, ByteCount payloadBytes, ByteCount packets, const char* what)
{
    EXPECT_GE(measured, payloadBytes + packets * kPerPacket) << what;
    EXPECT_LE(measured, payloadBytes + packets * kPerPacket + kSlack) << what;
}

} // namespace

TEST(UsageSampleKernel, BytesOnVethInterfacesReachTheRightModel)
{
    QUOVAN_REQUIRE_ROOT();
    struct Case {
        Link wifi, cell;
        bool cellCounts; // pdp_ip1 never adds to the cellular counts
    } cases[] = {
        {{"en0", "10.77.1"}, {"pdp_ip0", "10.77.2"}, true},
        {{"EN0", "10.77.1"}, {"pdp_ip1", "10.77.2"}, false},
        {{"en0", "10.77.1", true}, {"pdp_ip0", "10.77.2"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.wifi.name + " / " + c.cell.name + (c.wifi.downAtSample ? " (en0 down)" : "")).toStdString());
        UsageBench bench;
        setDefaultCounterSourceForTesting(nullptr); // the kernel's table
        NetNamespace ns, peerNs;
        ASSERT_TRUE(ns.ok() && peerNs.ok());
        ASSERT_TRUE(quietNamespace(ns) && quietNamespace(peerNs));
        ASSERT_TRUE(makeLink(ns, peerNs, c.wifi, 1));
        ASSERT_TRUE(makeLink(ns, peerNs, c.cell, 2));

        EnterNetNamespace inside(ns);
        ASSERT_TRUE(inside.ok());
        QuovanUsageModel& model = QuovanUsageModel::defaultModel();
        model.update();
        const ByteCount wifiIn = model.wifi().inBytesForCycle(), wifiOut = model.wifi().outBytesForCycle();
        const ByteCount cellIn = model.cell().inBytesForCycle(), cellOut = model.cell().outBytesForCycle();

        // Wi-Fi: 100 x 1000 bytes in, 50 x 1200 out; cellular: 40 x 700 in, 30 x 900 out.
        ASSERT_TRUE(peerNs.exec(sendUdp(c.wifi.subnet + ".1", 100, 1000)));
        ASSERT_TRUE(ns.exec(sendUdp(c.wifi.subnet + ".2", 50, 1200)));
        ASSERT_TRUE(peerNs.exec(sendUdp(c.cell.subnet + ".1", 40, 700)));
        ASSERT_TRUE(ns.exec(sendUdp(c.cell.subnet + ".2", 30, 900)));
        if (c.wifi.downAtSample) {
            ASSERT_TRUE(ns.exec("ip link set " + c.wifi.name + " down"));
        }
        model.update();

        expectAround(model.wifi().inBytesForCycle() - wifiIn, 100 * 1000, 100, "Wi-Fi in");
        expectAround(model.wifi().outBytesForCycle() - wifiOut, 50 * 1200, 50, "Wi-Fi out");
        if (c.wifi.downAtSample) {
            EXPECT_STREQ(model.deviceIfa().WIFI().name, "en0*");
        }
        if (c.cellCounts) {
            expectAround(model.cell().inBytesForCycle() - cellIn, 40 * 700, 40, "cellular in");
            expectAround(model.cell().outBytesForCycle() - cellOut, 30 * 900, 30, "cellular out");
        } else {
            EXPECT_EQ(model.cell().totalBytesForCycle(), 0u);
            EXPECT_GE(model.deviceIfa().edge().ibytes, ByteCount(40 * 700));
        }
        // The counters model saw the same counts.
        model.counters().addCounterForInterface(InterfaceWifi);
        EXPECT_EQ(model.counters().getStartIn(), model.deviceIfa().wifiInBytes());
        QuovanUsageModel::resetDefaultModelForTesting();
    }
}

TEST(UsageSampleKernel, InterfaceThatDisappearsAndComesBack)
{
    QUOVAN_REQUIRE_ROOT();
    UsageBench bench;
    setDefaultCounterSourceForTesting(nullptr);
    NetNamespace ns, peerNs;
    ASSERT_TRUE(ns.ok() && peerNs.ok());
    ASSERT_TRUE(quietNamespace(ns) && quietNamespace(peerNs));
    const Link wifi{"en0", "10.78.1"};
    ASSERT_TRUE(makeLink(ns, peerNs, wifi, 1));
    EnterNetNamespace inside(ns);
    ASSERT_TRUE(inside.ok());
    QuovanUsageModel& model = QuovanUsageModel::defaultModel();
    model.update();
    const ByteCount start = model.wifi().inBytesForCycle();
    ASSERT_TRUE(peerNs.exec(sendUdp("10.78.1.1", 100, 1000)));
    model.update();
    const ByteCount first = model.wifi().inBytesForCycle();
    expectAround(first - start, 100 * 1000, 100, "before");

    // Gone: the counts stay as last seen. Back with fresh kernel counters.
    ASSERT_TRUE(ns.exec("ip link del en0"));
    model.update();
    EXPECT_EQ(model.wifi().inBytesForCycle(), first);
    ASSERT_TRUE(makeLink(ns, peerNs, wifi, 1));
    ASSERT_TRUE(peerNs.exec(sendUdp("10.78.1.1", 20, 500)));
    model.update();
    expectAround(model.wifi().inBytesForCycle() - first, 20 * 500, 20, "after");
    QuovanUsageModel::resetDefaultModelForTesting();
}

} // namespace quovan
