// The per-hop pinger: its statistics rules, and real runs over the hops of a
// trace through namespaces made here.
#include "platform/foundation/MainThread.h"
#include "tests/support/ChainClient.h"
#include "tests/support/ForeignPinger.h"
#include "tests/support/IcmpTesting.h"
#include "toolkit/net/VazNet.h"
#include "toolkit/net/VazTrace.h"
#include "toolkit/net/VazTracePing.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace quovan {
namespace {

// Checks the two update rules directly on hop maps, without a socket. An answer adds to Rcvd, Low
// RTT and Avg RTT, while a time-out writes only 100000 into Last RTT and Hi RTT.
TEST(HopStatistics, AnswersAndTimeOutsAccumulate)
{
    TraceHop silent = makeTraceHop(1);
    for (int i = 0; i < 3; ++i)
        VazTracePing::recordTimeout(silent);
    // The whole map is compared, not single keys, so a time-out that also wrote Rcvd or a zero Low
    // RTT would fail here.
    EXPECT_EQ(silent, (TraceHop{{"Hop", 1}, {"Last RTT", 100000.0}, {"Hi RTT", 100000.0}}))
        << "a hop that never answers gains no Rcvd, Low RTT or Avg RTT";

    TraceHop hop = makeTraceHop(2);
    VazTracePing::recordAnswer(hop, 10.0);
    VazTracePing::recordAnswer(hop, 30.0);
    EXPECT_EQ(hop.value("Rcvd"), 2);
    EXPECT_EQ(hop.value("Low RTT"), 10.0);
    EXPECT_EQ(hop.value("Hi RTT"), 30.0);
    EXPECT_EQ(hop.value("Avg RTT"), 20.0);
    EXPECT_EQ(hop.value("Last RTT"), 30.0);
    VazTracePing::recordTimeout(hop);
    EXPECT_EQ(hop.value("Rcvd"), 2);
    EXPECT_EQ(hop.value("Low RTT"), 10.0);
    EXPECT_EQ(hop.value("Avg RTT"), 20.0);
    EXPECT_EQ(hop.value("Last RTT"), 100000.0);
    EXPECT_EQ(hop.value("Hi RTT"), 100000.0);
    // The time-out counts neither in the sum nor in the divisor of the average: (10 + 30 + 5) / 3
    // = 15. Were it counted as a fourth ping, the average would no longer be 15.
    VazTracePing::recordAnswer(hop, 5.0);
    EXPECT_EQ(hop.value("Hi RTT"), 100000.0) << "stays once a ping went unanswered";
    EXPECT_EQ(hop.value("Low RTT"), 5.0);
    EXPECT_EQ(hop.value("Avg RTT"), 15.0);
}

TEST(HopAnswer, OnlyTheHopsEchoReplyWithOurIdentifierAndItsSequence)
{
    // Kept in network byte order, the same order in which isHopAnswer compares it with the
    // sender's address.
    const quint32 hop = htonl(0x0A5A0102);
    const quint16 ours = 0x4242;
    auto answer = [&](quint8 type, quint32 from, quint16 id, quint16 seq) {
        IcmpAnswer a;
        a.type = type;
        a.from = from;
        // The echo bytes start as a request built by the trace's own code. Setting the first byte,
        // the ICMP type, to 0 turns them into an echo reply while the identifier and sequence stay
        // where buildProbe put them.
        a.echo = VazTrace::buildProbe(id, seq);
        a.echo[0] = 0;
        return a;
    };
    // Each refused row differs from the accepted one in a single field, so a failure names the
    // check that is missing. The last two rows differ only in a.type, since their echo bytes are
    // those of a valid reply.
    const struct {
        const char* what;
        IcmpAnswer answer;
        bool taken;
    } cases[] = {
        {"the reply", answer(0, hop, ours, 2), true},
        {"from another address", answer(0, htonl(0x0A5A0202), ours, 2), false},
        {"another pinger's", answer(0, hop, 0x4343, 2), false},
        {"another hop's sequence (late)", answer(0, hop, ours, 1), false},
        {"time exceeded", answer(11, hop, ours, 2), false},
        {"unreachable", answer(3, hop, ours, 2), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VazTracePing::isHopAnswer(c.answer, hop, ours, 2), c.taken) << c.what;
}

// Stores what the pinger reports and can also interfere from inside a callback, by asking for an
// abort or by trying a second start. Both are off unless a test sets them.
struct PingRecorder : VazTracePingDelegate {
    std::vector<int> phases;
    std::vector<TraceHop> reported;
    std::vector<VazError> errors;
    bool allOnMainThread = true;
    bool pingingAtEnd = true;
    // With 0 no recorded hop aborts the run, because the count is at least 1 once a hop has been
    // stored.
    int abortAtReport = 0; // the nth phase-2 report answers 1
    std::weak_ptr<VazTracePing> restartWith; // weak: the pinger holds this recorder as its delegate
    // Starts as true, so finding false afterwards proves that the second start was really tried
    // and turned down.
    bool restartAccepted = true;

    bool done() const { return !phases.empty() && phases.back() == TracePingPhase::Ended; }
    int VazTracePingUpdateStatusForHop(VazTracePing& ping, int phase, const TraceHop* hop) override
    {
        phases.push_back(phase);
        allOnMainThread = allOnMainThread && isMainThread();
        // Asked while the Ended callback is still running, which shows whether the pinger already
        // counts as idle when its delegate hears of the end.
        if (phase == TracePingPhase::Ended)
            pingingAtEnd = ping.isPinging();
        if (phase == TracePingPhase::HopPinged && hop) {
            reported.push_back(*hop);
            if (auto again = restartWith.lock())
                restartAccepted = again->tracePingWithHops({});
        }
        // The hop was stored above, so the count includes the current report: abortAtReport = 1
        // stops at the first hop.
        return phase == TracePingPhase::HopPinged && int(reported.size()) == abortAtReport ? 1 : 0;
    }
    int VazTracePingTraceError(VazTracePing&, const VazError& error) override
    {
        errors.push_back(error);
        return 0;
    }
};

struct PingRun {
    std::shared_ptr<VazTracePing> ping = VazTracePing::create();
    std::shared_ptr<PingRecorder> recorder = std::make_shared<PingRecorder>();
    PingRun() { ping->setDelegate(recorder); }
    // Gives false at once if the start is refused, and otherwise waits until Ended is the latest
    // phase or the time is up. A true result therefore means a complete run, aborted ones
    // included, as they also finish with Ended.
    bool run(const QVariantList& hops, int ms = 60000)
    {
        return ping->tracePingWithHops(hops) && spinUntil([&] { return recorder->done(); }, ms);
    }
};

struct TraceWaiter : VazTraceDelegate {
    bool finished = false;
    int VazTraceUpdateStatusForHop(VazTrace&, int phase, const TraceHop*) override
    {
        // Latches on an abort as well as on a normal finish, so a trace that fails does not use up
        // the whole waiting time.
        finished = finished || phase == TracePhase::Finished || phase == TracePhase::Aborted;
        return 0;
    }
};

// This thread inside the client of a fresh chain, with the hops of a quick
// trace to its server.
struct TracedChain : ChainClient {
    QVariantList hops;
    // Traces during construction, so a test can change firewall rules or permissions afterwards
    // without disturbing the trace. If the chain is not usable or the trace does not end within 20
    // seconds, hops stays empty, which is why the tests check its size first.
    explicit TracedChain(int routers) : ChainClient(routers)
    {
        if (!ok())
            return;
        auto trace = VazTrace::create();
        auto waiter = std::make_shared<TraceWaiter>();
        trace->setDelegate(waiter);
        trace->quickTrace(chain.serverAddress());
        if (spinUntil([&] { return waiter->finished; }, 20000))
            hops = trace->hops();
    }
};

TraceHop hopOf(const QVariantList& hops, int i)
{
    // QList::value gives an empty QVariant for an index out of range, so a missing hop reads as an
    // empty map and fails a comparison instead of crashing.
    return hops.value(i).toMap();
}

class HopPingerKind : public ::testing::TestWithParam<IcmpSocket::Kind> {};

// Two routers and the server make three hops, and three sweeps over them give nine hop reports.
// The same expectations hold for raw and datagram sockets.
TEST_P(HopPingerKind, ThreeSweepsOverTheTracedHops)
{
    TracedChain net(2);
    QUOVAN_INSIDE_CHAIN(net);
    ASSERT_EQ(net.hops.size(), 3);
    // ping_group_range names the groups that may open ICMP datagram sockets, and this range lets
    // in all of them. The setting belongs to a network namespace, so it is made in the client's.
    if (GetParam() == IcmpSocket::Kind::Datagram) {
        ASSERT_TRUE(net.chain.client().exec("sysctl -qw net.ipv4.ping_group_range='0 2147483647'"));
    }
    // Opens a socket just to see which kind is chosen here. Without this the run could pass while
    // using the other kind.
    ASSERT_EQ(IcmpSocket::open()->kind(), GetParam());

    PingRun run;
    ASSERT_TRUE(run.run(net.hops));
    const PingRecorder& r = *run.recorder;
    std::vector<int> expected{1};
    expected.insert(expected.end(), 9, 2);
    expected.push_back(3);
    EXPECT_EQ(r.phases, expected);
    EXPECT_TRUE(r.allOnMainThread);
    EXPECT_FALSE(r.pingingAtEnd);
    EXPECT_FALSE(run.ping->isPinging());
    EXPECT_EQ(run.ping->phase(), 3);

    const QVariantList after = run.ping->hops();
    ASSERT_EQ(after.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const TraceHop hop = hopOf(after, i);
        SCOPED_TRACE("hop " + std::to_string(i + 1));
        EXPECT_EQ(hop.value("Address"), hopOf(net.hops, i).value("Address"));
        EXPECT_EQ(hop.value("Sent"), 3);
        EXPECT_EQ(hop.value("Rcvd"), 3);
        const double low = hop.value("Low RTT").toDouble(), hi = hop.value("Hi RTT").toDouble();
        const double avg = hop.value("Avg RTT").toDouble(), last = hop.value("Last RTT").toDouble();
        EXPECT_GT(low, 0.0);
        EXPECT_LE(low, avg);
        EXPECT_LE(avg, hi);
        // A single time-out would have left 100000 here for good, so this also shows that no ping
        // went unanswered.
        EXPECT_LT(hi, 100000.0);
        EXPECT_GE(last, low);
        EXPECT_LE(last, hi);
        // Reports 0 to 2 are the first sweep, 3 to 5 the second and 6 to 8 the third, so 6 + i is
        // the final report for hop i + 1.
        EXPECT_EQ(r.reported.at(size_t(6 + i)), hop) << "the last sweep's report is the hop as kept";
    }
    for (size_t k = 0; k < r.reported.size(); ++k)
        EXPECT_EQ(r.reported[k].value("Hop"), int(k % 3) + 1) << "one hop after the other, report " << k;
    // A key that is absent reads as an invalid QVariant, so this says that no Sent key was added,
    // not that it is zero.
    EXPECT_EQ(hopOf(net.hops, 0).value("Sent"), QVariant()) << "the caller's list is not changed";

    // A second run goes on counting in the same dictionaries when handed them.
    PingRun again;
    ASSERT_TRUE(again.run(after));
    // Three pings from the first run plus three from this one.
    EXPECT_EQ(hopOf(again.ping->hops(), 0).value("Sent"), 6);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HopPingerKind, icmpSocketKinds(), icmpSocketKindName);

TEST(HopPinger, ASilencedHopIsNotCreditedWithAnotherPingersReplies)
{
    TracedChain net(2);
    QUOVAN_INSIDE_CHAIN(net);
    ASSERT_EQ(net.hops.size(), 3);
    ASSERT_EQ(IcmpSocket::open()->kind(), IcmpSocket::Kind::Raw) << "a raw socket sees every reply";
    // Router 2 answers every pinger but us; the other pinger uses hop 2's sequence.
    const quint16 ours = VazNet::echoIdentifier();
    // Swaps the two bytes, so 0x1234 becomes 0x3412. Without the swap the rule would look for a
    // different identifier and our replies would pass.
    const quint16 onWire = quint16((ours >> 8) | (ours << 8)); // as it lies, read big-endian
    ASSERT_TRUE(net.chain.dropOutput(net.chain.router(2), QStringLiteral("icmp type echo-reply icmp id %1").arg(onWire)))
        << net.chain.error().toStdString();
    in_addr router2{};
    ::inet_pton(AF_INET, net.chain.routerAddress(2).toLatin1().constData(), &router2);
    // XOR with a nonzero mask can never give back our identifier. Address, type and sequence match
    // what we expect from hop 2, so only the identifier tells these replies from ours.
    ForeignPinger other(router2.s_addr, quint16(ours ^ 0x5A5A), 2);
    ASSERT_TRUE(other.ok());
    // A first reply must arrive before the count is taken. It proves that the rule spares the
    // other pinger and that its traffic is flowing before our run begins.
    ASSERT_TRUE(other.waitForReply(5000));
    const int before = other.replies();

    QVariantList hops = net.hops;
    hops.append(makeTraceHop(4)); // a hop that never answered the trace
    PingRun run;
    ASSERT_TRUE(run.run(hops));
    EXPECT_GT(other.replies(), before) << "its replies came while we waited";

    const QVariantList after = run.ping->hops();
    // Sent reaches 3 while Rcvd, Low RTT and Avg RTT are absent, so each ping timed out. Address
    // and Response are left over from the trace.
    EXPECT_EQ(hopOf(after, 1), (TraceHop{{"Hop", 2}, {"Address", net.chain.routerAddress(2)}, {"Response", 11},
                                         {"Sent", 3}, {"Last RTT", 100000.0}, {"Hi RTT", 100000.0}}));
    EXPECT_EQ(hopOf(after, 0).value("Rcvd"), 3);
    EXPECT_EQ(hopOf(after, 2).value("Rcvd"), 3) << "a late answer is not taken for the next hop";
    EXPECT_EQ(hopOf(after, 3), makeTraceHop(4)) << "no address: skipped, no keys";
    // Four hops were passed, but the one with no address is not reported: 3 sweeps of 3 hops, plus
    // the start and the end.
    EXPECT_EQ(run.recorder->phases.size(), 1u + 9u + 1u);
}

TEST(HopPinger, AbortEmptyListRefusalAndNoInterface)
{
    TracedChain net(1);
    QUOVAN_INSIDE_CHAIN(net);
    ASSERT_EQ(net.hops.size(), 2);

    {
        PingRun run;
        run.recorder->abortAtReport = 1;
        ASSERT_TRUE(run.run(net.hops));
        // An answer of 1 ends the whole run, not just the current sweep, and the Ended report
        // still follows.
        EXPECT_EQ(run.recorder->phases, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(hopOf(run.ping->hops(), 0).value("Sent"), 1);
        EXPECT_EQ(hopOf(run.ping->hops(), 1), hopOf(net.hops, 1)) << "the rest of the sweep is untouched";
    }
    {
        PingRun run;
        ASSERT_TRUE(run.run({}));
        EXPECT_EQ(run.recorder->phases, (std::vector<int>{1, 3}));
    }
    {
        PingRun run;
        // The second start is tried from within the first hop report, when the run is certainly
        // active. The refused start must add no phases of its own, as the list below shows.
        run.recorder->restartWith = run.ping;
        run.recorder->abortAtReport = 1;
        ASSERT_TRUE(run.run(net.hops));
        EXPECT_FALSE(run.recorder->restartAccepted) << "a start during a run is refused";
        EXPECT_EQ(run.recorder->phases, (std::vector<int>{1, 2, 3}));
        PingRun after;
        EXPECT_TRUE(after.run({})) << "and accepted once it ended";
    }

    NetNamespace bare; // loopback only: neither Wi-Fi nor cellular
    ASSERT_TRUE(bare.ok());
    // Declared after bare, so it is destroyed first and the namespace object outlives the stay
    // inside it.
    EnterNetNamespace inside(bare);
    ASSERT_TRUE(inside.ok());
    PingRun run;
    // No waiting is needed: the refusal comes back as false, and the error has already reached the
    // delegate when the call returns.
    EXPECT_FALSE(run.ping->tracePingWithHops(net.hops));
    EXPECT_EQ(run.recorder->errors, (std::vector<VazError>{{"com.tarvik.neotrace.trace_error", 1}}));
    EXPECT_TRUE(run.recorder->phases.empty());
    EXPECT_FALSE(run.ping->isPinging());
}

TEST(HopPinger, WithoutIcmpPermissionTheSweepsDoNothing)
{
    TracedChain net(1);
    QUOVAN_INSIDE_CHAIN(net);
    // A range whose lower end is above its upper end admits no group, which rules out datagram
    // sockets. Together with the loss of raw sockets below, no kind is left to open. The trace has
    // already been made, so there are still hops to hand over.
    ASSERT_TRUE(net.chain.client().exec("sysctl -qw net.ipv4.ping_group_range='1 0'"));
    WithoutNetRaw unprivileged;
    ASSERT_TRUE(unprivileged.ok());
    PingRun run;
    ASSERT_TRUE(run.run(net.hops));
    EXPECT_EQ(run.recorder->phases, (std::vector<int>{1, 3}));
    // The hops come back without even a Sent key: a ping that could not be sent is not counted as
    // a time-out.
    EXPECT_EQ(run.ping->hops(), net.hops);
    EXPECT_TRUE(run.recorder->errors.empty());
}

} // namespace
} // namespace quovan
