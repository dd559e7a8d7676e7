// CPU used by a ping while it waits the whole 3 seconds for a reply that
// never comes (replies are dropped inside a namespace made here). The wait
// sleeps in poll; the aim is well under 2 % of one core. Needs root.
#include "tests/support/BenchMain.h"
#include "tests/support/Netns.h"
#include "tests/support/TestEnv.h"
#include "toolkit/net/VazPing.h"

#include <QEventLoop>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/resource.h>

namespace quovan {
namespace {

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Waiter : VazPingDelegate {
    QEventLoop loop;
    int code = -1;
    void VazPingError(VazPing&, const VazError* error) override
    {
        code = error ? error->code : 0;
        loop.quit();
    }
};

void BM_PingWaitsForNoReply(benchmark::State& state)
{
    if (!runningAsRoot()) {
        state.SkipWithError("needs root (network namespace, raw socket)");
        return;
    }
    NetNamespace ns;
    if (!ns.ok()
        || !ns.exec("nft add table inet t && nft add chain inet t out '{ type filter hook output priority 0 ; }'"
                    " && nft add rule inet t out icmp type echo-reply drop")) {
        state.SkipWithError("cannot set up the namespace");
        return;
    }
    EnterNetNamespace inside(ns);
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        auto waiter = std::make_shared<Waiter>();
        const double cpuBefore = cpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        VazPing::createWithDelegate(waiter)->pingHost("127.0.0.1");
        waiter->loop.exec();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        cpu += cpuSeconds() - cpuBefore;
        if (waiter->code != PingError::TimedOut)
            state.SkipWithError("the ping did not time out");
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["cpu_percent_of_core"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
}
BENCHMARK(BM_PingWaitsForNoReply)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace quovan

QUOVAN_BENCHMARK_MAIN()
