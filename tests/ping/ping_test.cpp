// Real pings over real ICMP sockets: on the host's loopback and inside
// network namespaces made here.
#include "platform/foundation/MainThread.h"
#include "platform/net/IcmpSocket.h"
#include "tests/support/IcmpTesting.h"
#include "tests/support/Netns.h"
#include "tests/support/TestEnv.h"
#include "toolkit/net/VazPing.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace quovan {
namespace {

struct PingRecorder : VazPingDelegate {
    bool responds = true;
    int calls = 0;
    int code = -1; // 0 for a reply
    QString domain;
    bool onMainThread = false;
    quint32 addr = 0;
    double time = -1;

    bool respondsToVazPingError() const override { return responds; }
    void VazPingError(VazPing& ping, const VazError* error) override
    {
        ++calls;
        onMainThread = isMainThread();
        code = error ? error->code : 0;
        domain = error ? error->domain : QString();
        addr = ping.responseAddr();
        time = ping.responseTime();
    }
};

// Pings once, dropping our own reference at once: the pinger must live on
// until its report has been delivered.
std::shared_ptr<PingRecorder> pingOnce(const QString& host, int timeoutMs = 10000)
{
    auto recorder = std::make_shared<PingRecorder>();
    VazPing::createWithDelegate(recorder)->pingHost(host);
    spinUntil([&] { return recorder->calls > 0; }, timeoutMs);
    return recorder;
}

TEST(Ping, LoopbackRepliesOnTheMainThread)
{
    QUOVAN_REQUIRE_ROOT(); // raw socket: datagram ICMP is refused on these hosts
    auto result = pingOnce("127.0.0.1");
    ASSERT_EQ(result->calls, 1);
    EXPECT_EQ(result->code, 0);
    EXPECT_TRUE(result->onMainThread);
    EXPECT_EQ(result->addr, htonl(INADDR_LOOPBACK));
    EXPECT_GT(result->time, 0.0);
    EXPECT_LT(result->time, 3000.0);
}

TEST(Ping, ThreeInARowFromTheCallback)
{
    QUOVAN_REQUIRE_ROOT();
    struct Again : PingRecorder {
        void VazPingError(VazPing& ping, const VazError* error) override
        {
            PingRecorder::VazPingError(ping, error);
            if (calls < 3 && !error)
                ping.pingHost("127.0.0.1");
        }
    };
    auto recorder = std::make_shared<Again>();
    VazPing::createWithDelegate(recorder)->pingHost("127.0.0.1");
    spinUntil([&] { return recorder->calls == 3; }, 15000);
    EXPECT_EQ(recorder->calls, 3);
    EXPECT_EQ(recorder->code, 0);
}

TEST(Ping, SilentDelegateHearsNothingAndThePingerEnds)
{
    QUOVAN_REQUIRE_ROOT();
    auto recorder = std::make_shared<PingRecorder>();
    recorder->responds = false;
    std::weak_ptr<VazPing> alive;
    {
        auto ping = VazPing::createWithDelegate(recorder);
        alive = ping;
        ping->pingHost("127.0.0.1");
    }
    EXPECT_TRUE(spinUntil([&] { return alive.expired(); }, 10000));
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(recorder->calls, 0);
}

// Both socket kinds answer the same way; the namespace decides which one is made.
class PingSocketKind : public ::testing::TestWithParam<IcmpSocket::Kind> {};

TEST_P(PingSocketKind, RepliesInsideANamespace)
{
    QUOVAN_REQUIRE_ROOT();
    const bool datagram = GetParam() == IcmpSocket::Kind::Datagram;
    NetNamespace ns;
    ASSERT_TRUE(ns.ok());
    if (datagram) {
        ASSERT_TRUE(ns.exec("sysctl -qw net.ipv4.ping_group_range='0 2147483647'"));
    }
    EnterNetNamespace inside(ns);
    ASSERT_TRUE(inside.ok());
    auto probe = IcmpSocket::open();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->kind(), GetParam());
    probe.reset();

    auto result = pingOnce("127.0.0.1");
    EXPECT_EQ(result->code, 0);
    EXPECT_EQ(result->addr, htonl(INADDR_LOOPBACK));
    if (datagram) {
        // Needs no privilege at all.
        WithoutNetRaw unprivileged;
        ASSERT_TRUE(unprivileged.ok());
        EXPECT_EQ(pingOnce("127.0.0.1")->code, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PingSocketKind, icmpSocketKinds(), icmpSocketKindName);

TEST(Ping, FailuresBeforeAnyReply)
{
    QUOVAN_REQUIRE_ROOT();
    // A namespace with loopback alone: name look-ups and sends fail at once,
    // nothing leaves it.
    NetNamespace ns;
    ASSERT_TRUE(ns.ok());
    EnterNetNamespace inside(ns);
    ASSERT_TRUE(inside.ok());

    auto unresolved = pingOnce("no-such-host.invalid");
    EXPECT_EQ(unresolved->code, PingError::Unresolved);
    EXPECT_EQ(unresolved->domain, "com.tarvik.neoping");
    EXPECT_EQ(unresolved->addr, 0u);
    EXPECT_EQ(unresolved->time, 0.0);

    EXPECT_EQ(pingOnce("10.1.2.3")->code, PingError::NotSent) << "no route";

    WithoutNetRaw unprivileged;
    ASSERT_TRUE(unprivileged.ok());
    EXPECT_EQ(pingOnce("127.0.0.1")->code, PingError::NoSocket);
}

// Sends echo requests with its own identifier for a while; exit status 0 when
// at least one reply came back. Only system calls: it runs after fork().
[[noreturn]] void otherPinger(quint32 host, int milliseconds)
{
    const int fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    const quint16 id = quint16(::getpid() & 0xFFFF);
    int replies = 0;
    timespec start{}, now{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (quint16 seq = 1;; ++seq) {
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        if ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 > milliseconds)
            break;
        unsigned char packet[28] = {8, 0, 0, 0, uchar(id & 0xFF), uchar(id >> 8), uchar(seq & 0xFF), uchar(seq >> 8)};
        const quint16 sum = internetChecksum(packet, sizeof packet);
        packet[2] = uchar(sum >> 8);
        packet[3] = uchar(sum & 0xFF);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = host;
        ::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd entry{fd, POLLIN, 0};
        while (::poll(&entry, 1, 20) > 0) {
            unsigned char in[256];
            const long got = ::recv(fd, in, sizeof in, MSG_DONTWAIT);
            if (got >= 28 && in[20] == 0 && in[24] == (id & 0xFF) && in[25] == (id >> 8))
                ++replies;
        }
    }
    ::_exit(fd >= 0 && replies > 0 ? 0 : 1);
}

TEST(Ping, AnotherProcesssRepliesAreIgnored)
{
    QUOVAN_REQUIRE_ROOT();
    NetNamespace ns;
    ASSERT_TRUE(ns.ok());
    // Our own replies never come back; those of the other pinger do.
    quint16 wireId = quint16(::getpid() & 0xFFFF);
    wireId = quint16((wireId >> 8) | (wireId << 8)); // nft reads the field big-endian
    ASSERT_TRUE(ns.exec(QStringLiteral("nft add table inet t && nft add chain inet t out "
                                       "'{ type filter hook output priority 0 ; }' && "
                                       "nft add rule inet t out icmp type echo-reply icmp id %1 drop")
                            .arg(wireId)));
    EnterNetNamespace inside(ns);
    ASSERT_TRUE(inside.ok());

    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0)
        otherPinger(htonl(INADDR_LOOPBACK), 3500);

    const auto started = std::chrono::steady_clock::now();
    auto result = pingOnce("127.0.0.1", 8000);
    const auto waited = std::chrono::steady_clock::now() - started;
    int status = -1;
    ::waitpid(other, &status, 0);

    EXPECT_EQ(result->code, PingError::TimedOut);
    EXPECT_GE(waited, std::chrono::milliseconds(2900));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other pinger got no replies: the test proves nothing";
}

} // namespace
} // namespace quovan
