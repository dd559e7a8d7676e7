// The reachability watcher: the status rule, the printed lines, and real
// route and link changes in a namespace made here with an "en0" and a
// "pdp_ip0".
#include "platform/foundation/Log.h"
#include "platform/kernel/RouteSubscription.h"
#include "tests/support/IcmpTesting.h"
#include "tests/support/Netns.h"
#include "tests/support/TestEnv.h"
#include "toolkit/net/VazReachability.h"

#include <QFile>
#include <gtest/gtest.h>
#include <poll.h>

namespace quovan {
namespace {

TEST(ReachStatusRule, FromFlags)
{
    using F = ReachFlag;
    const struct {
        quint32 flags;
        int status;
    } cases[] = {
        {0, 1},
        {F::Reachable, 2},
        {F::Reachable | F::IsWWAN, 3},
        {F::IsWWAN, 1},
        {F::Reachable | F::ConnectionRequired, 0},
        {F::Reachable | F::ConnectionRequired | F::ConnectionOnTraffic, 2},
        {F::Reachable | F::ConnectionRequired | F::ConnectionOnDemand, 2},
        {F::Reachable | F::ConnectionRequired | F::ConnectionOnTraffic | F::InterventionRequired, 0},
        {F::Reachable | F::ConnectionOnTraffic | F::InterventionRequired, 2},
        {F::Reachable | F::IsLocalAddress | F::IsDirect, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VazReachability::networkStatusForFlags(c.flags), c.status) << std::hex << c.flags;
}

TEST(ReachFlagsLine, LettersInTheirOrder)
{
    EXPECT_EQ(VazReachability::reachabilityFlagsLine(ReachFlag::Reachable | ReachFlag::IsWWAN, "Local Status"),
              "Local Status: WR -------");
    EXPECT_EQ(VazReachability::reachabilityFlagsLine(0x7003F, "Host  Status"), "Host  Status: WR tcCiDld");
    EXPECT_EQ(VazReachability::reachabilityFlagsLine(0, "Host  Status"), "Host  Status: -- -------");
    testing::internal::CaptureStdout();
    VazReachability::printReachabilityFlags(ReachFlag::IsDirect, "Local Status");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Local Status: -- ------d\n");
}

TEST(ReachWatcher, IdleWatchersReportZero)
{
    VazReachability named("example.invalid");
    EXPECT_EQ(named.localStatus(), 0);
    EXPECT_EQ(named.hostStatus(), 0);
    EXPECT_FALSE(named.watching());

    for (const QString& none : {QString(), QString("")}) {
        VazReachability watcher(none);
        testing::internal::CaptureStdout();
        watcher.updateStatus();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(watcher.hostStatus(), 0) << "no host name: no host target";
        EXPECT_NE(printed.find("Host  Status: -- -------\n"), std::string::npos) << printed;
    }
}

struct Recorder : VazReachabilityDelegate {
    std::vector<std::pair<int, int>> calls;
    std::unique_ptr<VazReachability> destroyInCallback;
    void VazReachabilityLocalStatusHostStatus(VazReachability& w, int local, int host) override
    {
        calls.emplace_back(local, host);
        EXPECT_EQ(local, w.localStatus());
        EXPECT_EQ(host, w.hostStatus());
        destroyInCallback.reset();
    }
    bool waitFor(std::pair<int, int> statuses, int ms = 10000)
    {
        return spinUntil([&] { return !calls.empty() && calls.back() == statuses; }, ms);
    }
};

// A namespace with a Wi-Fi "en0" (10.91.0.1/24, default route) and a
// cellular "pdp_ip0" (10.92.0.1/24), each a veth whose peer stays beside it,
// and this thread in it.
struct Phone {
    NetNamespace ns;
    std::unique_ptr<EnterNetNamespace> inside;
    bool ok = false;
    QString error;
    Phone()
    {
        ok = ns.ok()
            && ns.exec("ip link add en0 type veth peer name wpeer && ip link add pdp_ip0 type veth peer name cpeer"
                       " && ip addr add 10.91.0.1/24 dev en0 && ip addr add 10.92.0.1/24 dev pdp_ip0"
                       " && ip link set wpeer up && ip link set cpeer up && ip link set en0 up && ip link set pdp_ip0 up"
                       " && ip route add default via 10.91.0.254 dev en0", &error);
        if (ok && !(ns.waitForCarrier("en0") && ns.waitForCarrier("pdp_ip0"))) {
            ok = false;
            error = "the links did not come up";
        }
        if (ok) {
            inside = std::make_unique<EnterNetNamespace>(ns);
            ok = inside->ok();
        }
    }
};

#define QUOVAN_INSIDE_PHONE(phone)                                                                               \
    QUOVAN_REQUIRE_ROOT();                                                                                       \
    if (!(phone).ok)                                                                                             \
        GTEST_SKIP() << "not inside a namespace made by this test: " << (phone).error.toStdString();

// Netlink sockets of this namespace subscribed to our change groups.
int changeSubscriptions()
{
    QFile f("/proc/thread-self/net/netlink");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1] == "0" && fields[3] == "00000551")
            ++count;
    }
    return count;
}

TEST(ReachWatcher, RouteAndLinkChangesReachTheDelegate)
{
    Phone phone;
    QUOVAN_INSIDE_PHONE(phone);
    VazReachability watcher("10.92.0.77");
    auto recorder = std::make_shared<Recorder>();
    watcher.setDelegate(recorder);

    QStringList log;
    static QStringList* sink = nullptr;
    sink = &log;
    setLogSinkForTesting([](const QString& line) { sink->append(line); });

    testing::internal::CaptureStdout();
    watcher.updateStatus();
    EXPECT_EQ(watcher.localStatus(), 2);
    EXPECT_EQ(watcher.hostStatus(), 3) << "on the cellular link's own network";
    EXPECT_TRUE(recorder->calls.empty()) << "starting tells nobody";

    struct Step {
        const char* command;
        std::pair<int, int> statuses;
    };
    const Step steps[] = {
        {"ip route del default", {1, 3}},
        {"ip route add default via 10.92.0.254 dev pdp_ip0", {3, 3}},
        {"ip link set pdp_ip0 down", {1, 1}},
        {"ip link set pdp_ip0 up", {1, 3}},
        {"ip route add default dev en0", {2, 3}},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(phone.ns.exec(s.command)) << s.command;
        EXPECT_TRUE(recorder->waitFor(s.statuses)) << s.command;
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    setLogSinkForTesting(nullptr);

    const std::string expectedLines[] = {
        "Local Status: -R -------\nHost  Status: WR ------d\n", // the start
        "Local Status: -- -------\nHost  Status: WR ------d\n", // no default route
        "Local Status: WR -------\nHost  Status: WR ------d\n", // default over the cellular link
        "Local Status: -- -------\nHost  Status: -- -------\n", // cellular link down
        "Local Status: -R ------d\nHost  Status: WR ------d\n", // default straight onto en0
    };
    size_t from = 0;
    for (const std::string& lines : expectedLines) {
        const size_t at = printed.find(lines, from);
        EXPECT_NE(at, std::string::npos) << lines << "in order, within:\n" << printed;
        if (at != std::string::npos)
            from = at + lines.size();
    }
    EXPECT_FALSE(log.isEmpty());
    EXPECT_TRUE(std::all_of(log.begin(), log.end(), [](const QString& l) { return l == "*** Reachability Changed ***"; }));
    EXPECT_EQ(int(log.size()), int(recorder->calls.size())) << "one log line per delegate call";
}

TEST(ReachWatcher, HostNamesResolveWithoutBlockingAndUnresolvableOnesAreNotReachable)
{
    Phone phone;
    QUOVAN_INSIDE_PHONE(phone);
    // Without a default route a name server cannot be reached: names fail at once.
    ASSERT_TRUE(phone.ns.exec("ip route del default"));

    VazReachability local("localhost");
    auto recorder = std::make_shared<Recorder>();
    local.setDelegate(recorder);
    testing::internal::CaptureStdout();
    local.updateStatus();
    EXPECT_EQ(local.hostStatus(), 1) << "not known until the name resolves";
    EXPECT_TRUE(recorder->waitFor({1, 2})) << "localhost resolves on a worker, then the delegate hears";
    EXPECT_EQ(local.hostFlags(), ReachFlag::Reachable | ReachFlag::IsLocalAddress | ReachFlag::IsDirect);

    VazReachability unknown("no-such-host.invalid");
    auto silent = std::make_shared<Recorder>();
    unknown.setDelegate(silent);
    unknown.updateStatus();
    ASSERT_TRUE(phone.ns.exec("ip route add 10.93.0.0/24 dev en0"));
    EXPECT_TRUE(silent->waitFor({1, 1}));
    EXPECT_EQ(unknown.hostFlags(), 0u);
    testing::internal::GetCapturedStdout();
}

TEST(ReachWatcher, BurstsCoalesceAndASecondStartKeepsOneSubscription)
{
    Phone phone;
    QUOVAN_INSIDE_PHONE(phone);
    testing::internal::CaptureStdout();
    VazReachability watcher("10.91.0.9");
    auto recorder = std::make_shared<Recorder>();
    watcher.setDelegate(recorder);
    watcher.updateStatus();
    watcher.updateStatus();
    EXPECT_EQ(changeSubscriptions(), 1);

    // 100 routes added and removed in one go, then the default route goes.
    QString batch;
    for (int i = 0; i < 100; ++i)
        batch += QStringLiteral("route add 10.100.%1.0/24 dev en0\n").arg(i);
    for (int i = 0; i < 100; ++i)
        batch += QStringLiteral("route del 10.100.%1.0/24 dev en0\n").arg(i);
    batch += "route del default\n";
    ASSERT_TRUE(phone.ns.exec("printf '" + batch.replace("\n", "\\n") + "' | ip -batch -"));
    EXPECT_TRUE(recorder->waitFor({1, 2}));
    testing::internal::GetCapturedStdout();
    EXPECT_LT(recorder->calls.size(), 201u) << "changes read together make one call";
}

TEST(ReachWatcher, ADelegateMayDestroyTheWatcherInItsCallback)
{
    Phone phone;
    QUOVAN_INSIDE_PHONE(phone);
    testing::internal::CaptureStdout();
    auto recorder = std::make_shared<Recorder>();
    recorder->destroyInCallback = std::make_unique<VazReachability>("10.91.0.9");
    recorder->destroyInCallback->setDelegate(recorder.get());
    recorder->destroyInCallback->updateStatus();
    ASSERT_TRUE(phone.ns.exec("ip route del default"));
    ASSERT_TRUE(spinUntil([&] { return !recorder->calls.empty(); }, 10000));
    EXPECT_FALSE(recorder->destroyInCallback);
    // Later changes find nobody: no call, no crash.
    ASSERT_TRUE(phone.ns.exec("ip route add default dev en0 && ip link set en0 down"));
    VazReachability probe("10.91.0.9");
    auto next = std::make_shared<Recorder>();
    probe.setDelegate(next);
    probe.updateStatus();
    ASSERT_TRUE(phone.ns.exec("ip link set en0 up"));
    EXPECT_TRUE(next->waitFor({1, 2}));
    EXPECT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(changeSubscriptions(), 1);
    testing::internal::GetCapturedStdout();
}

TEST(RouteSubscriptionDrain, AnOverrunIsReported)
{
    Phone phone;
    QUOVAN_INSIDE_PHONE(phone);
    RouteSubscription tiny(1); // the kernel's smallest buffer
    ASSERT_TRUE(tiny.ok());
    EXPECT_EQ(tiny.drain(), RouteSubscription::Drained::Nothing);
    ASSERT_TRUE(phone.ns.exec("ip route add 10.94.0.0/24 dev en0"));
    pollfd entry{tiny.descriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&entry, 1, 5000), 1);
    QString batch;
    for (int i = 0; i < 200; ++i)
        batch += QStringLiteral("route add 10.101.%1.0/24 dev en0\\n").arg(i);
    ASSERT_TRUE(phone.ns.exec("printf '" + batch + "' | ip -batch -"));
    EXPECT_EQ(tiny.drain(), RouteSubscription::Drained::Overrun);
    EXPECT_EQ(tiny.drain(), RouteSubscription::Drained::Nothing) << "all read";
}

} // namespace
} // namespace quovan
