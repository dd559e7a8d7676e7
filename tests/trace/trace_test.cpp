// Real route traces through chains of network namespaces made here.
#include "platform/foundation/MainThread.h"
#include "platform/net/IcmpSocket.h"
#include "tests/support/ChainClient.h"
#include "tests/support/IcmpTesting.h"
#include "toolkit/net/VazTrace.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <utility>

namespace quovan {
namespace {

struct TraceRecorder : VazTraceDelegate {
    std::vector<int> phases;
    std::vector<int> routerHops; // hops passed with RouterAnswered
    std::vector<VazError> errors;
    bool allOnMainThread = true;
    int abortAtPhase = 0;
    float maxProgress = 0;
    float progressAtFinish = -1;
    bool tracingAtFinish = true;
    std::vector<bool> tracingWhenRouterAnswered;
    std::function<void(VazTrace&)> onFinished; // may start the next run

    bool done() const
    {
        return !phases.empty()
            && (phases.back() == TracePhase::Finished || phases.back() == TracePhase::Aborted
                || phases.back() == TracePhase::LookupsFinished);
    }
    int VazTraceUpdateStatusForHop(VazTrace& trace, int phase, const TraceHop* hop) override
    {
        phases.push_back(phase);
        allOnMainThread = allOnMainThread && isMainThread();
        if (phase == TracePhase::RouterAnswered) {
            routerHops.push_back(hop ? hop->value(TraceHopKey::Hop).toInt() : -1);
            tracingWhenRouterAnswered.push_back(trace.isTracing());
        }
        if (phase == TracePhase::Progress)
            maxProgress = std::max(maxProgress, trace.progress());
        if (phase == TracePhase::Finished || phase == TracePhase::Aborted) {
            progressAtFinish = trace.progress();
            tracingAtFinish = trace.isTracing();
        }
        if (phase == TracePhase::Finished && onFinished)
            std::exchange(onFinished, nullptr)(trace);
        return phase == abortAtPhase ? 1 : 0;
    }
    int VazTraceTraceError(VazTrace&, const VazError& error) override
    {
        errors.push_back(error);
        allOnMainThread = allOnMainThread && isMainThread();
        return 0;
    }
};

// Phases without the progress ticks, whose number depends on timing.
std::vector<int> milestones(const std::vector<int>& phases)
{
    std::vector<int> out;
    std::copy_if(phases.begin(), phases.end(), std::back_inserter(out),
                 [](int p) { return p != TracePhase::Progress; });
    return out;
}

TraceHop hopAt(const std::shared_ptr<VazTrace>& trace, int hop)
{
    return trace->hops().value(hop - 1).toMap();
}

TraceHop answered(int hop, const QString& address, int response)
{
    return TraceHop{{"Hop", hop}, {"Address", address}, {"Response", response}};
}

struct TraceRun {
    std::shared_ptr<VazTrace> trace = VazTrace::create();
    std::shared_ptr<TraceRecorder> recorder = std::make_shared<TraceRecorder>();
    TraceRun() { trace->setDelegate(recorder); }
    bool wait(int ms = 20000) { return spinUntil([&] { return recorder->done(); }, ms); }
};

class TraceSocketKind : public ::testing::TestWithParam<IcmpSocket::Kind> {};

TEST_P(TraceSocketKind, TwoRoutersThenTheServer)
{
    QUOVAN_REQUIRE_ROOT();
    ChainClient net(2);
    ASSERT_TRUE(net.ok()) << net.chain.error().toStdString();
    const NetChain& chain = net.chain;
    if (GetParam() == IcmpSocket::Kind::Datagram) {
        ASSERT_TRUE(chain.client().exec("sysctl -qw net.ipv4.ping_group_range='0 2147483647'"));
    }
    ASSERT_EQ(IcmpSocket::open()->kind(), GetParam());

    TraceRun run;
    run.trace->quickTrace(chain.serverAddress(), "server");
    ASSERT_TRUE(run.wait());
    const TraceRecorder& r = *run.recorder;

    EXPECT_EQ(milestones(r.phases), (std::vector<int>{1, 2, 2, 4, 8}));
    EXPECT_EQ(r.routerHops, (std::vector<int>{1, 2}));
    EXPECT_TRUE(r.errors.empty());
    EXPECT_TRUE(r.allOnMainThread);
    ASSERT_EQ(run.trace->hops().size(), 3);
    EXPECT_EQ(hopAt(run.trace, 1), answered(1, chain.routerAddress(1), 11));
    EXPECT_EQ(hopAt(run.trace, 2), answered(2, chain.routerAddress(2), 11));
    TraceHop last = answered(3, chain.serverAddress(), 0);
    last["Name"] = "server";
    EXPECT_EQ(hopAt(run.trace, 3), last);
    EXPECT_EQ(run.trace->hopsCount(), 3);

    EXPECT_FALSE(r.tracingAtFinish) << "the report sees the final state";
    EXPECT_EQ(r.progressAtFinish, 1.0f);
    EXPECT_FALSE(run.trace->isTracing());
    EXPECT_EQ(run.trace->progress(), 1.0f);
    EXPECT_EQ(run.trace->deviceIp(), chain.clientAddress());
    EXPECT_TRUE(run.trace->traceDate().isValid());
}

TEST_P(TraceSocketKind, AnUnreachableAnswerEndsTheTraceAtItsHop)
{
    QUOVAN_REQUIRE_ROOT();
    ChainClient net(2);
    ASSERT_TRUE(net.ok()) << net.chain.error().toStdString();
    NetChain& chain = net.chain;
    if (GetParam() == IcmpSocket::Kind::Datagram) {
        ASSERT_TRUE(chain.client().exec("sysctl -qw net.ipv4.ping_group_range='0 2147483647'"));
    }
    ASSERT_EQ(IcmpSocket::open()->kind(), GetParam());
    ASSERT_TRUE(chain.rejectToServer(2)) << chain.error().toStdString();

    TraceRun run;
    run.trace->quickTrace(chain.serverAddress());
    ASSERT_TRUE(run.wait());
    // Every probe that router 2 would forward meets its reject; the first such answer ends the route.
    EXPECT_EQ(run.recorder->routerHops, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(milestones(run.recorder->phases), (std::vector<int>{1, 2, 2, 2, 4, 8}));
    EXPECT_EQ(run.trace->hops(),
              (QVariantList{answered(1, chain.routerAddress(1), 11), answered(2, chain.routerAddress(2), 11),
                            answered(3, chain.routerAddress(2), 3)}));
    EXPECT_EQ(run.trace->hopsCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TraceSocketKind, icmpSocketKinds(), icmpSocketKindName);

TEST(Trace, ANextTraceStartedFromTheFinishedReportRunsUndisturbed)
{
    QUOVAN_REQUIRE_ROOT();
    ChainClient net(2);
    ASSERT_TRUE(net.ok()) << net.chain.error().toStdString();
    const NetChain& chain = net.chain;

    TraceRun run;
    bool startedSecond = false;
    run.recorder->onFinished = [&](VazTrace& trace) {
        EXPECT_FALSE(trace.isTracing());
        trace.quickTrace(chain.serverAddress());
        startedSecond = true;
    };
    run.trace->quickTrace(chain.serverAddress());
    const auto finishedTwice = [&] {
        return std::count(run.recorder->phases.begin(), run.recorder->phases.end(), int(TracePhase::Finished)) == 2;
    };
    ASSERT_TRUE(spinUntil(finishedTwice, 20000));
    EXPECT_TRUE(startedSecond);
    EXPECT_EQ(milestones(run.recorder->phases), (std::vector<int>{1, 2, 2, 4, 8, 1, 2, 2, 4, 8}));
    EXPECT_EQ(run.recorder->tracingWhenRouterAnswered, (std::vector<bool>{true, true, true, true}))
        << "the first run's worker changes nothing of the second";
    EXPECT_EQ(run.trace->hopsCount(), 3);
    EXPECT_EQ(run.trace->progress(), 1.0f);
}

TEST(Trace, DestinationOneHopAwayKeepsOneHop)
{
    QUOVAN_REQUIRE_ROOT();
    ChainClient net(0);
    ASSERT_TRUE(net.ok()) << net.chain.error().toStdString();
    const NetChain& chain = net.chain;

    TraceRun run;
    run.trace->quickTrace(chain.serverAddress());
    ASSERT_TRUE(run.wait());
    EXPECT_EQ(milestones(run.recorder->phases), (std::vector<int>{1, 4, 8}));
    EXPECT_EQ(run.trace->hops(), QVariantList{answered(1, chain.serverAddress(), 0)}) << "no name given: none set";
    EXPECT_EQ(run.trace->hopsCount(), 1);
}

TEST(Trace, SilentRouterCutsTheListAndLookUpsNameTheLastHop)
{
    QUOVAN_REQUIRE_ROOT();
    ChainClient net(2);
    ASSERT_TRUE(net.ok()) << net.chain.error().toStdString();
    const NetChain& chain = net.chain;
    ASSERT_TRUE(net.chain.silenceRouter(2)) << chain.error().toStdString();

    TraceRun run;
    run.trace->startTrace(chain.serverAddress(), "server");
    ASSERT_TRUE(run.wait());
    const TraceRecorder& r = *run.recorder;

    // The server answered later probes, but the list ends after the last router that spoke.
    EXPECT_EQ(milestones(r.phases), (std::vector<int>{1, 2, 4, 5, 6, 8}));
    EXPECT_EQ(run.trace->hops(),
              (QVariantList{answered(1, chain.routerAddress(1), 11), TraceHop{{"Hop", 2}, {"Name", "server"}}}));
    EXPECT_EQ(run.trace->hopsCount(), 2);
    // Probing ran its full length: 3 s of waiting after the last probe.
    EXPECT_GT(r.maxProgress, 1.0f);
    EXPECT_EQ(r.progressAtFinish, 1.0f);
    EXPECT_FALSE(r.tracingAtFinish);
    EXPECT_EQ(run.trace->progress(), 1.0f);
}

TEST(Trace, AbortAnswers)
{
    QUOVAN_REQUIRE_ROOT();
    ChainClient net(2);
    ASSERT_TRUE(net.ok()) << net.chain.error().toStdString();
    const NetChain& chain = net.chain;

    const struct {
        int abortAt;
        std::vector<int> milestones;
    } cases[] = {
        {TracePhase::Started, {1, 2, 2, 4, 8}}, // cleared again when probing begins
        {TracePhase::RouterAnswered, {1, 2, 4, 9}},
        {TracePhase::ProbingEnded, {1, 2, 2, 4, 9}},
    };
    for (const auto& c : cases) {
        TraceRun run;
        run.recorder->abortAtPhase = c.abortAt;
        run.trace->quickTrace(chain.serverAddress());
        ASSERT_TRUE(run.wait()) << c.abortAt;
        EXPECT_EQ(milestones(run.recorder->phases), c.milestones) << "abort at " << c.abortAt;
        EXPECT_FALSE(run.recorder->tracingAtFinish) << "the last report sees the final state";
        EXPECT_FALSE(run.trace->isTracing());
    }
}

TEST(Trace, FailureAfterStartStillFinishesWithThirtyBareHops)
{
    QUOVAN_REQUIRE_ROOT();
    ChainClient net(1);
    ASSERT_TRUE(net.ok()) << net.chain.error().toStdString();
    const NetChain& chain = net.chain;

    QVariantList bare;
    for (int hop = 1; hop <= 30; ++hop)
        bare.append(makeTraceHop(hop));

    for (int code : {TraceError::Unresolved, TraceError::NoSocket}) {
        std::optional<WithoutNetRaw> unprivileged;
        if (code == TraceError::NoSocket) {
            unprivileged.emplace();
            ASSERT_TRUE(unprivileged->ok());
        }
        TraceRun run;
        // Inside the chain no name server is reachable: the look-up fails at once.
        run.trace->quickTrace(code == TraceError::Unresolved ? "no-such-host.invalid" : chain.serverAddress());
        ASSERT_TRUE(run.wait()) << code;
        ASSERT_EQ(run.recorder->errors.size(), 1u);
        EXPECT_EQ(run.recorder->errors[0], (VazError{"com.tarvik.neotrace.trace_error", code}));
        EXPECT_EQ(milestones(run.recorder->phases), (std::vector<int>{1, 4, 8}));
        EXPECT_EQ(run.trace->hops(), bare);
        EXPECT_EQ(run.trace->progress(), 1.0f);
    }
}

TEST(Trace, NoWifiOrCellularStartsNothing)
{
    QUOVAN_REQUIRE_ROOT();
    NetNamespace ns; // loopback only
    ASSERT_TRUE(ns.ok());
    EnterNetNamespace inside(ns);
    ASSERT_TRUE(inside.ok());

    TraceRun run;
    run.trace->quickTrace("127.0.0.1");
    // Raised inside the start call, on the main thread.
    ASSERT_EQ(run.recorder->errors.size(), 1u);
    EXPECT_EQ(run.recorder->errors[0].code, TraceError::NoInterface);
    QCoreApplication::processEvents(); // no worker was started that could report later
    EXPECT_TRUE(run.recorder->phases.empty());
    EXPECT_FALSE(run.trace->isTracing());
    EXPECT_TRUE(run.trace->hops().isEmpty());
}

TEST(Trace, LookUpOnlyRunNamesAddressesButNotTheLastHop)
{
    QUOVAN_REQUIRE_ROOT();
    NetNamespace ns; // no name server reachable: only the hosts file answers
    ASSERT_TRUE(ns.ok());
    EnterNetNamespace inside(ns);
    ASSERT_TRUE(inside.ok());

    TraceRun run;
    run.trace->startRevDNS({answered(1, "127.0.0.1", 11), answered(2, "255.255.255.255", 11),
                            answered(3, "10.9.9.9", 11), answered(4, "127.0.0.1", 0)},
                           "server");
    ASSERT_TRUE(run.wait());
    EXPECT_EQ(run.recorder->phases, (std::vector<int>{5, 6, 7}));
    const QVariantList hops = run.trace->hops();
    ASSERT_EQ(hops.size(), 4);
    EXPECT_EQ(hops[0].toMap().value("Name").toString(), "localhost");
    EXPECT_FALSE(hops[1].toMap().contains("Name")) << "the broadcast address is never looked up";
    EXPECT_FALSE(hops[2].toMap().contains("Name"));
    EXPECT_EQ(hops[3].toMap().value("Name").toString(), "server") << "the last hop carries the given name";
}

} // namespace
} // namespace quovan
