// Cost of the writes the usage monitor makes on every sample: one row
// inserted and saved in the object store, and a synchronize of a small
// user-defaults store.
#include "platform/foundation/UserDefaults.h"
#include "platform/store/ObjectStore.h"
#include "tests/support/BenchMain.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

namespace quovan {
namespace {

ManagedObjectModel historyModel()
{
    using T = AttributeType;
    return {"Bench",
            {{"History",
              {{"timeStamp", T::Date},
               {"CellIn", T::Integer64},
               {"CellOut", T::Integer64},
               {"WifiIn", T::Integer64},
               {"WifiOut", T::Integer64},
               {"rebootDate", T::Date},
               {"latitude", T::Double}}}}};
}

void BM_ObjectStoreInsertAndSaveOneRow(benchmark::State& state)
{
    QTemporaryDir dir;
    QString error;
    auto context = ManagedObjectContext::open(dir.filePath("Bench.sqlite"), historyModel(), &error);
    if (!context) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const QDateTime boot(QDate(2026, 12, 19), QTime(8, 0), QTimeZone::utc());
    quint64 n = 0;
    for (auto _ : state) {
        auto row = context->insertNewObject("History");
        row->setValue(boot.addSecs(qint64(n)), "timeStamp");
        row->setValue(QVariant::fromValue(n * 1000), "CellIn");
        row->setValue(QVariant::fromValue(n * 100), "CellOut");
        row->setValue(QVariant::fromValue(n * 5000), "WifiIn");
        row->setValue(QVariant::fromValue(n * 500), "WifiOut");
        row->setValue(boot, "rebootDate");
        row->setValue(48.5, "latitude");
        if (!context->save(&error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        ++n;
    }
}
BENCHMARK(BM_ObjectStoreInsertAndSaveOneRow);

void BM_UserDefaultsSynchronizeSmallStore(benchmark::State& state)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("preferences.plist"));
    QVariantMap cycle{{"BillCycle Type", qint64(0)}, {"BillCycle Day", qint64(1)},
                      {"BillCycle Quota", qint64(2048)}, {"BillCycle Notify Alert 80", qint64(1)}};
    defaults.setBool(true, "First Run");
    defaults.setInteger(0, "Display Units");
    defaults.setInteger(1, "Display Badge");
    defaults.setObject(QDateTime::currentDateTimeUtc(), "Previous Reboot Date");
    qint64 n = 0;
    for (auto _ : state) {
        cycle["Date"] = QDateTime::currentDateTimeUtc().addSecs(n++);
        defaults.setObject(cycle, "BillCycle Cell Data");
        if (!defaults.synchronize()) {
            state.SkipWithError("synchronize failed");
            break;
        }
    }
}
BENCHMARK(BM_UserDefaultsSynchronizeSmallStore);

} // namespace
} // namespace quovan

QUOVAN_BENCHMARK_MAIN()
