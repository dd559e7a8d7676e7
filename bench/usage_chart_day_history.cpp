// The day history of 35 days of "History" rows written every 15 minutes
// (3,361 rows): the pure build from samples, and the model's build over a
// real store (the fetch of every row included; the two-hour cache is let
// expire before each build), with the fetch alone beside it.
#include "platform/foundation/Clock.h"
#include "tests/support/BenchMain.h"
#include "tests/support/UsageFixture.h"
#include "usage/model/DayHistory.h"
#include "usage/model/QuovanStore.h"
#include "usage/model/QuovanUsageModel.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quovan;

constexpr int kRows = 35 * 96 + 1;
constexpr qint64 kStep = 15 * 60;

// A restart half-way, so that the boot-date test is exercised too.
HistorySample sampleAt(const QDateTime& start, int i)
{
    const bool afterRestart = i >= kRows / 2;
    const ByteCount base = afterRestart ? ByteCount(i - kRows / 2) : ByteCount(i);
    HistorySample s;
    s.timeStamp = start.addSecs(kStep * i);
    s.in = base * 150000;
    s.out = base * 20000;
    s.rebootDate = start.addSecs(afterRestart ? kStep * (kRows / 2) - 60 : -3600);
    return s;
}

void BM_DayHistoryFromSamples(benchmark::State& state)
{
    Calendar::setTimeZoneForTesting(QTimeZone("Europe/Berlin")); // a daylight-saving change in the range
    const QDateTime start(QDate(2024, 3, 10), QTime(0, 7), Calendar::timeZone());
    std::vector<HistorySample> samples;
    for (int i = 0; i < kRows; ++i)
        samples.push_back(sampleAt(start, i));
    for (auto _ : state) {
        auto list = buildDayHistoryFromSamples(samples);
        benchmark::DoNotOptimize(list.data());
    }
    Calendar::setTimeZoneForTesting(QTimeZone());
}
BENCHMARK(BM_DayHistoryFromSamples)->Unit(benchmark::kMillisecond);

// 35 days of rows in a real store, the clock just after the newest.
void fillStore(UsageBench& bench)
{
    Calendar::setTimeZoneForTesting(QTimeZone("Europe/Berlin"));
    const QDateTime start(QDate(2024, 3, 10), QTime(0, 7), Calendar::timeZone());
    bench.setNow(start.addSecs(kStep * kRows));
    QuovanUsageModel::defaultModel();
    auto ctx = QuovanStore::context();
    for (int i = 0; i < kRows; ++i) {
        const HistorySample s = sampleAt(start, i);
        auto row = ctx->insertNewObject(QStringLiteral("History"));
        row->setValue(s.timeStamp, QStringLiteral("timeStamp"));
        row->setValue(QVariant::fromValue<quint64>(s.in), QStringLiteral("CellIn"));
        row->setValue(QVariant::fromValue<quint64>(s.out), QStringLiteral("CellOut"));
        row->setValue(QVariant::fromValue<quint64>(s.in * 3), QStringLiteral("WifiIn"));
        row->setValue(QVariant::fromValue<quint64>(s.out * 3), QStringLiteral("WifiOut"));
        row->setValue(*s.rebootDate, QStringLiteral("rebootDate"));
    }
    ctx->save();
}

// Runs body once an iteration over the filled store, with the clock moved
// past the two-hour cache each time; gives body's last answer.
template <class Body>
size_t overStore(benchmark::State& state, Body body)
{
    UsageBench bench;
    fillStore(bench);
    QuovanUsageModel& model = QuovanUsageModel::defaultModel();
    size_t n = 0;
    for (auto _ : state) {
        bench.advance(7201);
        n = body(model);
        benchmark::DoNotOptimize(n);
    }
    return n;
}

void BM_DayHistoryThroughModel(benchmark::State& state)
{
    state.counters["days"] = double(overStore(state, [](QuovanUsageModel& model) -> size_t {
        const auto list = model.buildDayHistory(&model.cell());
        return list ? list->size() : 0;
    }));
}
BENCHMARK(BM_DayHistoryThroughModel)->Unit(benchmark::kMillisecond);

// The share of the model's build that is the store's fetch of every row.
void BM_HistoryFetchOnly(benchmark::State& state)
{
    state.counters["rows"] = double(overStore(state, [](QuovanUsageModel& model) { return model.getHistory().size(); }));
}
BENCHMARK(BM_HistoryFetchOnly)->Unit(benchmark::kMillisecond);

} // namespace

QUOVAN_BENCHMARK_MAIN()
