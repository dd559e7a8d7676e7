// The day history of 35 days of "History" rows written every 15 minutes
// (3,361 rows) and of 100,000 rows over the same days: the pure build from
// samples, and the model's build over a real store (the read of every row
// included; the two-hour cache is let expire before each build), with the
// read of every row beside it; and the summary's recent days, read from the
// last days' rows alone, up to 400,000 rows.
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
constexpr qint64 kSpanMs = 35 * 86400 * qint64(1000);

// Rows spread evenly over 35 days, with a restart half-way, so that the
// boot-date test is exercised too.
HistorySample sampleAt(const QDateTime& start, int i, int rows = kRows)
{
    const qint64 stepMs = kSpanMs / (rows - 1);
    const bool afterRestart = i >= rows / 2;
    const ByteCount base = afterRestart ? ByteCount(i - rows / 2) : ByteCount(i);
    HistorySample s;
    s.timeStamp = start.addMSecs(stepMs * i);
    s.in = base * 150000;
    s.out = base * 20000;
    s.rebootDate = afterRestart ? start.addMSecs(stepMs * (rows / 2) - 60000) : start.addSecs(-3600);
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
void fillStore(UsageBench& bench, int rows)
{
    Calendar::setTimeZoneForTesting(QTimeZone("Europe/Berlin"));
    const QDateTime start(QDate(2024, 3, 10), QTime(0, 7), Calendar::timeZone());
    bench.setNow(start.addMSecs(kSpanMs + 60000));
    QuovanUsageModel::defaultModel();
    auto ctx = QuovanStore::context();
    for (int i = 0; i < rows; ++i) {
        const HistorySample s = sampleAt(start, i, rows);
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
    fillStore(bench, int(state.range(0)));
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
BENCHMARK(BM_DayHistoryThroughModel)->Arg(kRows)->Arg(100000)->Unit(benchmark::kMillisecond);

// The share of the model's build that is the store's read of every row, as
// the build reads them (the four columns of one interface, no objects).
void BM_HistoryScanOnly(benchmark::State& state)
{
    state.counters["rows"] = double(overStore(state, [](QuovanUsageModel&) -> size_t {
        return QuovanStore::context()
            ->scanStoredRows(QStringLiteral("History"),
                             {QStringLiteral("timeStamp"), QStringLiteral("CellIn"), QStringLiteral("CellOut"),
                              QStringLiteral("rebootDate")},
                             [](const ScannedValue* v) { benchmark::DoNotOptimize(v[1].number); })
            .value_or(0);
    }));
}
BENCHMARK(BM_HistoryScanOnly)->Arg(kRows)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the summary's first layout reads: the last five days of both interfaces,
// from the last days' rows through the index, by a model made afresh each
// time and sampled once, as at a start (the clock stays just after the newest row).
void BM_RecentDayHistoryThroughModel(benchmark::State& state)
{
    UsageBench bench;
    fillStore(bench, int(state.range(0)));
    size_t days = 0;
    for (auto _ : state) {
        state.PauseTiming();
        UsageBench::restartProgram();
        QuovanUsageModel& model = QuovanUsageModel::defaultModel();
        model.update(); // the summary's first sample, which also commits the start-up purge
        state.ResumeTiming();
        const auto cell = model.recentDayHistory(&model.cell());
        const auto wifi = model.recentDayHistory(&model.wifi());
        days = (cell ? cell->size() : 0) + (wifi ? wifi->size() : 0);
    }
    state.counters["days"] = double(days);
}
BENCHMARK(BM_RecentDayHistoryThroughModel)->Arg(kRows)->Arg(100000)->Arg(400000)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace

QUOVAN_BENCHMARK_MAIN()
