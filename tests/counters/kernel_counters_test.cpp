// Real kernel counters: veth pairs inside network namespaces made here carry
// a known number of UDP bytes, and the reader accounts them to the right record.
#include "tests/support/Netns.h"
#include "tests/support/TestEnv.h"
#include "toolkit/net/VazInterfaceData.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quovan {
namespace {

constexpr quint64 kFrameOverhead = 14 + 20 + 8; // Ethernet, IPv4 and UDP headers
constexpr quint64 kSlack = 2048;                // room for any stray frame

// Two namespaces: "device" holds the interfaces under test, "far" their peers.
class KernelCounters : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUOVAN_REQUIRE_ROOT();
        ASSERT_TRUE(device.ok() && far.ok());
        // No IPv6: no router or neighbour solicitations on the wire.
        for (const NetNamespace* ns : {&device, &far})
            ASSERT_TRUE(ns->exec("sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1"));
    }

    // name in device, its peer in far, on 10.77.<net>.1 and .2, with static
    // neighbour entries so that no ARP frame is counted.
    void wire(const QString& name, int net)
    {
        const QString a = QStringLiteral("02:00:00:00:%1:01").arg(net, 2, 16, QLatin1Char('0'));
        const QString b = QStringLiteral("02:00:00:00:%1:02").arg(net, 2, 16, QLatin1Char('0'));
        const QString peer = QStringLiteral("peer%1").arg(net);
        QString out;
        ASSERT_TRUE(shell(QStringLiteral("ip link add %1 address %2 netns %3 type veth peer name %4 address %5 netns %6")
                              .arg(name, a, device.name(), peer, b, far.name()),
                          &out))
            << out.toStdString();
        ASSERT_TRUE(device.exec(QStringLiteral("ip addr add 10.77.%1.1/24 dev %2 && ip link set %2 up && "
                                               "ip neigh replace 10.77.%1.2 lladdr %3 dev %2 nud permanent")
                                    .arg(net)
                                    .arg(name, b)));
        ASSERT_TRUE(far.exec(QStringLiteral("ip addr add 10.77.%1.2/24 dev %2 && ip link set %2 up && "
                                            "ip neigh replace 10.77.%1.1 lladdr %3 dev %2 nud permanent")
                                 .arg(net)
                                 .arg(peer, a)));
        ASSERT_TRUE(device.waitForCarrier(name) && far.waitForCarrier(peer));
    }

    // count datagrams of size bytes from one namespace to a bound socket in the other.
    static void send(const NetNamespace& from, const NetNamespace& to, const QString& toAddress, int count, int size)
    {
        int receiver;
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(40000);
        ::inet_pton(AF_INET, toAddress.toLatin1().constData(), &target.sin_addr);
        {
            EnterNetNamespace inside(to);
            ASSERT_TRUE(inside.ok());
            receiver = ::socket(AF_INET, SOCK_DGRAM, 0);
            ASSERT_EQ(::bind(receiver, reinterpret_cast<sockaddr*>(&target), sizeof target), 0);
        }
        {
            EnterNetNamespace inside(from);
            ASSERT_TRUE(inside.ok());
            const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
            std::vector<char> payload(static_cast<size_t>(size), 'q');
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(::sendto(sender, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&target),
                                   sizeof target),
                          size);
            ::close(sender);
        }
        ::close(receiver);
    }

    static void expectCarried(quint64 counted, int count, int size)
    {
        const quint64 payload = quint64(count) * quint64(size);
        EXPECT_GE(counted, payload + quint64(count) * kFrameOverhead);
        EXPECT_LE(counted, payload + quint64(count) * kFrameOverhead + kSlack);
    }

    NetNamespace device;
    NetNamespace far;
};

TEST_F(KernelCounters, BytesLandInTheirRecords)
{
    wire("en0", 1);
    wire("pdp_ip0", 2);
    wire("pdp_ip1", 3);
    // The peer is listed first: other1, then other2 (left down).
    ASSERT_TRUE(device.exec("ip link add other2 type veth peer name other1 && ip link set other1 up"));
    ASSERT_TRUE(device.exec("ip link set en0 mtu 1400"));

    EnterNetNamespace inside(device);
    ASSERT_TRUE(inside.ok());
    VazInterfaceData reader;
    EXPECT_EQ(reader.wifiOutBytes(), 0u);
    EXPECT_STREQ(reader.WIFI().name, "en0");
    ASSERT_EQ(reader.update(), 0);
    const quint64 wifiOut = reader.wifiOutBytes();
    const quint64 cellIn = reader.cellInBytes();
    const quint64 cellOut = reader.cellOutBytes();
    const quint64 edgeOut = reader.edge().obytes;

    send(device, far, "10.77.1.2", 100, 1000); // out over Wi-Fi
    send(far, device, "10.77.2.1", 50, 500);   // in over cellular
    send(device, far, "10.77.3.2", 30, 700);   // out over the second cellular link

    EnterNetNamespace again(device);
    ASSERT_EQ(reader.update(), 0);
    expectCarried(reader.wifiOutBytes() - wifiOut, 100, 1000);
    expectCarried(reader.cellInBytes() - cellIn, 50, 500);
    EXPECT_EQ(reader.cellOutBytes(), cellOut) << "pdp_ip1 never adds to the cellular counts";
    expectCarried(reader.edge().obytes - edgeOut, 30, 700);
    EXPECT_GE(reader.WIFI().opackets, 100u);
    EXPECT_EQ(reader.WIFI().mtu, 1400u);
    EXPECT_STREQ(reader.edge().name, "pdp_ip1");
    EXPECT_STREQ(reader.other().name, "other2*"); // the last other, and down
}

TEST_F(KernelCounters, DownWifiIsMarkedAndStillCounts)
{
    wire("en0", 1);
    send(device, far, "10.77.1.2", 20, 800);
    ASSERT_TRUE(device.exec("ip link set en0 down"));

    EnterNetNamespace inside(device);
    VazInterfaceData reader;
    ASSERT_EQ(reader.update(), 0);
    EXPECT_STREQ(reader.WIFI().name, "en0*");
    expectCarried(reader.wifiOutBytes(), 20, 800);
}

TEST_F(KernelCounters, NamesMatchWithoutRegardToCase)
{
    wire("EN0", 1);
    wire("PDP_IP0", 2);
    send(device, far, "10.77.1.2", 10, 600);
    send(device, far, "10.77.2.2", 10, 300);

    EnterNetNamespace inside(device);
    VazInterfaceData reader;
    ASSERT_EQ(reader.update(), 0);
    EXPECT_STREQ(reader.WIFI().name, "EN0");
    EXPECT_STREQ(reader.edge3G().name, "PDP_IP0");
    expectCarried(reader.wifiOutBytes(), 10, 600);
    expectCarried(reader.cellOutBytes(), 10, 300);
}

TEST_F(KernelCounters, VanishedInterfaceKeepsItsLastCounts)
{
    wire("pdp_ip0", 2);
    send(device, far, "10.77.2.2", 10, 900);

    EnterNetNamespace inside(device);
    VazInterfaceData reader;
    ASSERT_EQ(reader.update(), 0);
    const quint64 before = reader.cellOutBytes();
    expectCarried(before, 10, 900);
    ASSERT_TRUE(device.exec("ip link del pdp_ip0"));
    ASSERT_EQ(reader.update(), 0);
    EXPECT_EQ(reader.cellOutBytes(), before);
}

TEST_F(KernelCounters, TableOfManyDatagramsArrivesWhole)
{
    // 80 interfaces answer in several datagrams of the dump.
    ASSERT_TRUE(device.exec("for i in $(seq 1 40); do ip link add a$i type veth peer name b$i || exit 1; done"));
    EnterNetNamespace inside(device);
    NetlinkCounterSource source;
    std::vector<LinkCounters> links;
    ASSERT_EQ(source.readLinks(links), CounterReadOk);
    EXPECT_EQ(links.size(), 81u); // and lo
    EXPECT_EQ(links.front().name, "lo");
    EXPECT_EQ(links.back().name, "a40");
}

} // namespace
} // namespace quovan
