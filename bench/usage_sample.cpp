// One whole usage sample (updateDevice: counter read, restart check, both
// interface models with their saves, the counters, reachability), with the
// store and preferences in a temporary folder and scripted counters.
#include "tests/support/BenchMain.h"
#include "tests/support/UsageFixture.h"
#include "usage/model/QuovanUsageModel.h"

#include <benchmark/benchmark.h>

namespace {

void BM_UsageSample(benchmark::State& state)
{
    quovan::UsageBench bench;
    auto& model = quovan::QuovanUsageModel::defaultModel();
    for (int i = 0; i < 5; ++i) // a few counters, as a user keeps them
        model.counters().addCounterForInterface(i % 2 ? quovan::InterfaceWifi : quovan::InterfaceCellular);
    quovan::ByteCount n = 1000;
    for (auto _ : state) {
        n += 1500;
        bench.setCounts(n, n / 10, 2 * n, n / 5);
        model.updateDevice();
    }
    benchmark::DoNotOptimize(model.cell().totalBytesForCycle());
}
BENCHMARK(BM_UsageSample)->Unit(benchmark::kMicrosecond);

} // namespace

QUOVAN_BENCHMARK_MAIN()
