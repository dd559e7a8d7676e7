// What the counters' write at every change costs: one "Counters.plist"
// write (atomic: temporary file, then rename) with 100 counters; and the
// rows the 15-minute fetches add over a week with the window shown, with
// the store's size at the end.
#include "platform/services/Lifecycle.h"
#include "tests/support/BenchMain.h"
#include "tests/support/UsageFixture.h"
#include "usage/model/QuovanStore.h"
#include "usage/model/QuovanUsageModel.h"

#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

void BM_CountersWrite100(benchmark::State& state)
{
    quovan::UsageBench bench;
    quovan::QuovanCounterModel counters;
    counters.updateCellWithInBytes(123456789, 98765432);
    counters.updateWifiWithInBytes(987654321, 12345678);
    for (int i = 0; i < 100; ++i) {
        counters.addCounterForInterface(i % 2 ? quovan::InterfaceWifi : quovan::InterfaceCellular);
        counters.setName(QStringLiteral("Counter %1 of the trip").arg(i));
        counters.setEndDate(bench.now().addDays(30));
        if (i % 3 == 0)
            counters.setDisabled(true, false);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(counters.saveData());
    state.counters["file_bytes"] = double(QFileInfo(quovan::QuovanCounterModel::filePath()).size());
}
BENCHMARK(BM_CountersWrite100)->Unit(benchmark::kMicrosecond);

// A week shown: a sample every 30 s of the clock and (argument 1) a fetch at
// each quarter hour, timed as a whole; rows and store size at the end. The
// run without fetches (argument 0) is the baseline the rows add to.
void BM_WeekOfQuarterHourRows(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        quovan::UsageBench bench;
        quovan::ApplicationLifecycle lifecycle;
        auto& model = quovan::QuovanUsageModel::defaultModel();
        QObject::connect(&lifecycle, &quovan::ApplicationLifecycle::performFetch, [&] { model.updateHistory(); });
        lifecycle.setMinimumBackgroundFetchInterval(state.range(0) ? 15 : quovan::ApplicationLifecycle::fetchIntervalNever);
        lifecycle.launched();
        lifecycle.windowActivated();
        quovan::ByteCount n = 1000;
        state.ResumeTiming();
        for (int step = 0; step < 7 * 2880; ++step) {
            bench.advance(30);
            n += 40000;
            bench.setCounts(n / 10, n / 100, n, n / 20);
            model.timerUpdate();
            lifecycle.fetchIfDue();
        }
        state.PauseTiming();
        state.counters["rows"] = double(model.getHistory().size());
        state.counters["store_bytes"] = double(QFileInfo(quovan::QuovanStore::storePath()).size());
        state.counters["store_wal_bytes"] = double(QFileInfo(quovan::QuovanStore::storePath() + "-wal").size());
        lifecycle.quitting();
        quovan::UsageBench::restartProgram();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WeekOfQuarterHourRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

QUOVAN_BENCHMARK_MAIN()
