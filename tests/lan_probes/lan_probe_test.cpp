// The LAN probes for real, between network namespaces made here: magic
// packets caught in the peer, the gateway of a TTL-1 echo, the neighbour
// table after a ping, and a NetBIOS query against a small responder.
#include "platform/foundation/Log.h"
#include "tests/support/ChainClient.h"
#include "tests/support/ForeignPinger.h"
#include "tests/support/IcmpTesting.h"
#include "toolkit/net/NetBiosPacket.h"
#include "toolkit/net/VazNet.h"

#include <QRegularExpression>
#include <QtEndian>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace quovan {
namespace {

quint32 ip(const QString& dotted)
{
    in_addr a{};
    ::inet_pton(AF_INET, dotted.toLatin1().constData(), &a);
    return a.s_addr;
}

QString dotted(quint32 addr)
{
    in_addr a{addr};
    return QString::fromLatin1(::inet_ntoa(a));
}

// A UDP socket made inside node, bound to port on every address.
struct Listener {
    int fd = -1;
    Listener(const NetNamespace& node, int port)
    {
        EnterNetNamespace inside(node);
        if (!inside.ok())
            return;
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(quint16(port));
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~Listener()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // The next datagram within timeoutMs; null when none came.
    QByteArray next(int timeoutMs = 5000, sockaddr_in* from = nullptr) const
    {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, timeoutMs) <= 0)
            return QByteArray();
        char data[4096];
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        const long got = ::recvfrom(fd, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&sender), &length);
        if (from)
            *from = sender;
        return got < 0 ? QByteArray() : QByteArray(data, int(got));
    }
};

const QByteArray kMac = QByteArray::fromHex("02aabbccddee");

QStringList g_log;
void keepLog(const QString& line) { g_log.append(line); }

TEST(WakeOnLan, MagicPacketsReachAListenerInThePeer)
{
    ChainClient net(0);
    QUOVAN_INSIDE_CHAIN(net);
    const NetChain& chain = net.chain;
    Listener listener(chain.server(), 9);
    ASSERT_GE(listener.fd, 0);
    const QByteArray magic = NetBiosPacket::buildMagicPacket(kMac);

    // Refused before anything is sent: the next datagram caught is the good one.
    EXPECT_EQ(VazNet::sendWOL(kMac.left(5), ip("10.90.1.255"), 9), LanProbeCode::NoHardwareAddress);
    EXPECT_EQ(VazNet::sendWOL(QByteArray(), ip("10.90.1.255"), 9), LanProbeCode::NoHardwareAddress);
    EXPECT_EQ(VazNet::sendWOL(kMac, ip("10.90.1.255"), 0), LanProbeCode::NotSentWhole);
    EXPECT_EQ(VazNet::sendWOL(kMac, ip("10.90.1.255"), 65536), LanProbeCode::NotSentWhole);
    EXPECT_EQ(VazNet::sendWakePacketOverInternet(kMac, "no-such-host.invalid", 9), LanProbeCode::Unresolved);

    g_log.clear();
    setLogSinkForTesting(keepLog);
    EXPECT_EQ(VazNet::sendWOL(kMac, ip("10.90.1.255"), 9), LanProbeCode::Done);
    setLogSinkForTesting(nullptr);
    EXPECT_EQ(g_log, QStringList{"mac[0]=02"}) << "the byte in hex";
    EXPECT_EQ(listener.next(), magic) << "subnet broadcast";

    EXPECT_EQ(VazNet::sendWakePacketOverInternet(kMac, chain.serverAddress(), 9), LanProbeCode::Done);
    sockaddr_in from{};
    EXPECT_EQ(listener.next(5000, &from), magic) << "by address";
    EXPECT_EQ(dotted(from.sin_addr.s_addr), chain.clientAddress());

    // The limited broadcast leaves by the default route.
    ASSERT_TRUE(chain.client().exec("ip route add default via " + chain.serverAddress()));
    EXPECT_EQ(VazNet::sendWakePacket(kMac + "\x01\x02"), LanProbeCode::Done);
    const QByteArray broadcast = listener.next();
    EXPECT_EQ(broadcast.size(), 102);
    EXPECT_EQ(broadcast, magic) << "only the first six bytes of the address";
}

quint32 defaultRouteGateway(const NetNamespace& node)
{
    QString out;
    node.exec("ip -4 route show default", &out);
    const auto match = QRegularExpression("via (\\S+)").match(out);
    return match.hasMatch() ? ip(match.captured(1)) : 0;
}

class GatewaySocketKind : public ::testing::TestWithParam<IcmpSocket::Kind> {};

TEST_P(GatewaySocketKind, TheRouterOfTheDefaultRoute)
{
    ChainClient net(1);
    QUOVAN_INSIDE_CHAIN(net);
    const NetChain& chain = net.chain;
    ASSERT_TRUE(chain.client().exec("ip route add default via " + chain.routerAddress(1)));
    if (GetParam() == IcmpSocket::Kind::Datagram) {
        ASSERT_TRUE(chain.client().exec("sysctl -qw net.ipv4.ping_group_range='0 2147483647'"));
    }
    ASSERT_EQ(IcmpSocket::open()->kind(), GetParam());

    quint32 gateway = 0;
    float ms = -1;
    ASSERT_EQ(VazNet::findGateway(&gateway, &ms, ip(chain.serverAddress())), LanProbeCode::Done);
    EXPECT_EQ(dotted(gateway), dotted(defaultRouteGateway(chain.client())));
    EXPECT_EQ(dotted(gateway), chain.routerAddress(1));
    EXPECT_GE(ms, 0.0f);

    gateway = 0;
    EXPECT_EQ(VazNet::findGateway(&gateway, nullptr, ip(chain.serverAddress())), LanProbeCode::Done)
        << "the time is optional";
    EXPECT_EQ(dotted(gateway), chain.routerAddress(1));

    // One hop away the target itself answers.
    EXPECT_EQ(VazNet::findGateway(&gateway, &ms, ip(chain.routerAddress(1))), LanProbeCode::Done);
    EXPECT_EQ(dotted(gateway), chain.routerAddress(1));
}

TEST_P(GatewaySocketKind, ASilentRouterGivesNoAnswerAfterTheSecond)
{
    ChainClient net(1);
    QUOVAN_INSIDE_CHAIN(net);
    NetChain& chain = net.chain;
    ASSERT_TRUE(chain.client().exec("ip route add default via " + chain.routerAddress(1)));
    if (GetParam() == IcmpSocket::Kind::Datagram) {
        ASSERT_TRUE(chain.client().exec("sysctl -qw net.ipv4.ping_group_range='0 2147483647'"));
    }
    ASSERT_TRUE(chain.silenceRouter(1)) << chain.error().toStdString();

    quint32 gateway = 0x12345678;
    float ms = -1;
    EXPECT_EQ(VazNet::findGateway(&gateway, &ms, ip(chain.serverAddress())), LanProbeCode::NoAnswer);
    EXPECT_GE(ms, 1000.0f) << "it waits out the whole second and still reports the time";
    EXPECT_EQ(gateway, 0x12345678u) << "no address without an answer";
}

INSTANTIATE_TEST_SUITE_P(Kinds, GatewaySocketKind, icmpSocketKinds(), icmpSocketKindName);

TEST(Gateway, AnotherPingersRepliesAreNotTheGateway)
{
    ChainClient net(1);
    QUOVAN_INSIDE_CHAIN(net);
    NetChain& chain = net.chain;
    ASSERT_TRUE(chain.client().exec("ip route add default via " + chain.routerAddress(1)));
    ASSERT_TRUE(chain.silenceRouter(1)) << chain.error().toStdString();
    ASSERT_EQ(IcmpSocket::open()->kind(), IcmpSocket::Kind::Raw) << "a raw socket sees every reply";

    // Same sequence, another identifier, replies from the very target.
    ForeignPinger other(ip(chain.serverAddress()), quint16(VazNet::echoIdentifier() ^ 0x5A5A), VazNet::kEchoSequence);
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(other.waitForReply(5000));
    const int before = other.replies();
    quint32 gateway = 0;
    EXPECT_EQ(VazNet::findGateway(&gateway, nullptr, ip(chain.serverAddress())), LanProbeCode::NoAnswer);
    EXPECT_GT(other.replies(), before) << "replies arrived while it waited";
}

TEST(Gateway, WithoutIcmpPermissionNoSocket)
{
    ChainClient net(1);
    QUOVAN_INSIDE_CHAIN(net);
    ASSERT_TRUE(net.chain.client().exec("sysctl -qw net.ipv4.ping_group_range='1 0'"));
    WithoutNetRaw unprivileged;
    ASSERT_TRUE(unprivileged.ok());
    quint32 gateway = 0;
    float ms = -1;
    EXPECT_EQ(VazNet::findGateway(&gateway, &ms, ip(net.chain.serverAddress())), LanProbeCode::SocketFailed);
    EXPECT_EQ(ms, -1.0f) << "nothing was timed";
}

TEST(HardwareAddress, ThePeersAfterAPing)
{
    ChainClient net(0);
    QUOVAN_INSIDE_CHAIN(net);
    const NetChain& chain = net.chain;
    EXPECT_FALSE(VazNet::findMacFromAddr(ip(chain.serverAddress()))) << "not in the table before any traffic";

    VazNet ping;
    ASSERT_TRUE(ping.setHost(chain.serverAddress()));
    ASSERT_EQ(ping.createIcmpSocket(), 0);
    ASSERT_EQ(ping.sendIcmp(), 0);
    ASSERT_TRUE(ping.waitForIcmp(5000));

    QString mac;
    ASSERT_TRUE(chain.server().exec("cat /sys/class/net/w1/address", &mac));
    const auto found = VazNet::findMacFromAddr(ip(chain.serverAddress()));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->toHex(':'), mac.trimmed().toLatin1());
    EXPECT_FALSE(VazNet::findMacFromAddr(ip("10.90.1.77")));
}

// Answers each NetBIOS query with the scripted replies (the transaction id
// of the query written into those that ask for it).
struct NetBiosResponder {
    Listener socket;
    std::thread worker;
    std::vector<QByteArray> queries;
    NetBiosResponder(const NetNamespace& node, std::vector<std::pair<QByteArray, bool>> replies)
        : socket(node, 137)
    {
        if (socket.fd < 0)
            return;
        worker = std::thread([this, replies] {
            sockaddr_in from{};
            const QByteArray query = socket.next(10000, &from);
            queries.push_back(query);
            if (query.size() < 2)
                return;
            for (auto [reply, withId] : replies) {
                if (withId)
                    std::memcpy(reply.data(), query.constData(), 2);
                ::sendto(socket.fd, reply.constData(), size_t(reply.size()), 0, reinterpret_cast<sockaddr*>(&from),
                         sizeof from);
            }
        });
    }
    ~NetBiosResponder()
    {
        if (worker.joinable())
            worker.join();
    }
};

QByteArray nodeStatusReply()
{
    QByteArray r(56, '\0');
    r += char(3);
    r += QByteArray("WORKGROUP      ") + char(0) + char(0x84) + char(0);
    r += QByteArray("MYPC           ") + char(0) + char(0x04) + char(0);
    r += QByteArray("MYPC           ") + char(0x20) + char(0x04) + char(0);
    r += kMac + QByteArray(40, '\0');
    return r;
}

TEST(NetBios, NamesAndAddressFromTheResponderOnlyForOurQuery)
{
    ChainClient net(0);
    QUOVAN_INSIDE_CHAIN(net);
    const NetChain& chain = net.chain;
    const QByteArray good = nodeStatusReply();
    QByteArray foreign = good;
    NetBiosResponder responder(chain.server(), {{foreign, false}, {good.left(57), true}, {good, true}});
    ASSERT_GE(responder.socket.fd, 0);

    VazNet probe;
    EXPECT_FALSE(probe.checkNetBiosQuery()) << "no socket";
    EXPECT_EQ(probe.sendNetBios(), LanProbeCode::NotWritable) << "no socket";
    ASSERT_TRUE(probe.setHost(chain.serverAddress()));
    ASSERT_EQ(probe.createNetBiosSocket(), LanProbeCode::Done);
    probe.setNetBiosPacketsPerSec(1); // so that the second query surely comes too soon
    ASSERT_EQ(probe.sendNetBios(), LanProbeCode::Done);
    EXPECT_EQ(probe.sendNetBios(), LanProbeCode::TooSoon);

    int dropped = 0;
    bool taken = false;
    for (int i = 0; i < 3 && !taken; ++i) {
        pollfd entry{probe.netBiosSock(), POLLIN, 0};
        ASSERT_EQ(::poll(&entry, 1, 5000), 1);
        taken = probe.checkNetBiosQuery();
        dropped += taken ? 0 : 1;
    }
    ASSERT_TRUE(taken);
    EXPECT_EQ(dropped, 2) << "a reply to another query and a 57-byte one are not taken";
    EXPECT_EQ(dotted(probe.netBiosAddr()), chain.serverAddress());
    EXPECT_EQ(probe.netBiosName(), "WORKGROUP\\MYPC");
    EXPECT_EQ(probe.netBiosMAC(), kMac);
    EXPECT_EQ(probe.netBiosNames().size(), 3);
    EXPECT_FALSE(probe.checkNetBiosQuery()) << "nothing more to read";

    ASSERT_EQ(responder.queries.size(), 1u);
    EXPECT_EQ(responder.queries[0].size(), 50);
    EXPECT_EQ(responder.queries[0].mid(2), NetBiosPacket::buildQuery(0).mid(2));

    // A fresh socket replaces the old one; closing twice is harmless.
    ASSERT_EQ(probe.createNetBiosSocket(), LanProbeCode::Done);
    probe.closeNetBiosSocket();
    EXPECT_EQ(probe.netBiosSock(), -1);
    probe.closeNetBiosSocket();
    EXPECT_EQ(probe.sendNetBios(), LanProbeCode::NotWritable);
    EXPECT_EQ(probe.netBiosName(), "WORKGROUP\\MYPC") << "results stay";
}

} // namespace
} // namespace quovan
