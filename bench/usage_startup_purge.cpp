// The usage model's start: its creation, which marks every "History" row
// older than 35 days but the newest of them for deletion, and the first save
// that commits the purge, over a real store of 100,000 rows written every
// 31 seconds for 36 days (a day's rows, about 2,800, are past the 35 days).
#include "platform/foundation/Clock.h"
#include "tests/support/BenchMain.h"
#include "tests/support/UsageFixture.h"
#include "usage/model/QuovanStore.h"
#include "usage/model/QuovanUsageModel.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

using namespace quovan;

constexpr int kRows = 100000;
constexpr qint64 kSpanMs = 36 * 86400 * qint64(1000);

void copyStore(const QString& from, const QString& to)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(to + QLatin1String(suffix));
    QFile::copy(from, to);
}

void BM_ModelStartWithPurge(benchmark::State& state)
{
    UsageBench bench;
    const QDateTime start(QDate(2024, 3, 10), QTime(0, 7), QTimeZone::utc());
    const qint64 stepMs = kSpanMs / (kRows - 1);
    bench.setNow(start.addMSecs(kSpanMs + 60000));
    {
        auto ctx = QuovanStore::context();
        for (int i = 0; i < kRows; ++i) {
            auto row = ctx->insertNewObject(QStringLiteral("History"));
            row->setValue(start.addMSecs(stepMs * i), QStringLiteral("timeStamp"));
            for (const char* key : {"CellIn", "CellOut", "WifiIn", "WifiOut"})
                row->setValue(QVariant::fromValue<quint64>(quint64(i) * 1000), QString::fromLatin1(key));
            row->setValue(start.addSecs(-3600), QStringLiteral("rebootDate"));
        }
        if (!ctx->save()) {
            state.SkipWithError("the store could not be filled");
            return;
        }
    }
    UsageBench::restartProgram();
    const QString pristine = QuovanStore::storePath() + QStringLiteral(".pristine");
    copyStore(QuovanStore::storePath(), pristine);
    size_t rowsLeft = 0;
    for (auto _ : state) {
        state.PauseTiming();
        UsageBench::restartProgram();
        copyStore(pristine, QuovanStore::storePath());
        state.ResumeTiming();
        QuovanUsageModel::defaultModel();
        QuovanStore::context()->save();
        state.PauseTiming();
        rowsLeft = QuovanUsageModel::defaultModel().getHistory().size();
        state.ResumeTiming();
    }
    state.counters["rows_left"] = double(rowsLeft);
}
BENCHMARK(BM_ModelStartWithPurge)->Unit(benchmark::kMillisecond);

} // namespace

QUOVAN_BENCHMARK_MAIN()
