// Wall time of a quick route trace through client - router - router - server
// namespaces made here (every probe answered, so probing ends without the
// 3-second wait). Needs root.
#include "tests/support/BenchMain.h"
#include "tests/support/NetChain.h"
#include "tests/support/TestEnv.h"
#include "toolkit/net/VazTrace.h"

#include <QEventLoop>
#include <benchmark/benchmark.h>

namespace quovan {
namespace {

struct Waiter : VazTraceDelegate {
    QEventLoop loop;
    int last = 0;
    int VazTraceUpdateStatusForHop(VazTrace&, int phase, const TraceHop*) override
    {
        last = phase;
        if (phase == TracePhase::Finished || phase == TracePhase::Aborted)
            loop.quit();
        return 0;
    }
};

void BM_QuickTraceThroughTwoRouters(benchmark::State& state)
{
    if (!runningAsRoot()) {
        state.SkipWithError("needs root (network namespaces, raw socket)");
        return;
    }
    NetChain chain(2);
    if (!chain.ok()) {
        state.SkipWithError(chain.error().toStdString().c_str());
        return;
    }
    EnterNetNamespace inside(chain.client());
    auto trace = VazTrace::create();
    auto waiter = std::make_shared<Waiter>();
    trace->setDelegate(waiter);
    int hops = 0;
    for (auto _ : state) {
        trace->quickTrace(chain.serverAddress());
        waiter->loop.exec();
        hops = int(trace->hops().size());
    }
    state.counters["hops"] = hops;
}
BENCHMARK(BM_QuickTraceThroughTwoRouters)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace quovan

QUOVAN_BENCHMARK_MAIN()
