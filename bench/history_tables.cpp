// From the segue to the first painted rows of the raw history table, over a
// real store of 35 days of quarter-hour rows (3,361) and of 100,000 rows in
// the same 35 days (what the start-up purge keeps; a row every 30 s): the
// fetch of every row, the table's first layout of the rows in view and one
// paint of the window, offscreen. The store is opened afresh before each
// segue, as after a start of the program.
#include "platform/foundation/Clock.h"
#include "platform/ui/UIKit.h"
#include "tests/support/UsageFixture.h"
#include "usage/model/QuovanStore.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/QuovanHistDumpVC.h"
#include "usage/screens/QuovanSettingsVC.h"
#include "usage/screens/QuovanSummaryStoryboard.h"

#include "tests/support/BenchMain.h"

namespace quovan {
namespace {

void fillStore(UsageBench& bench, int rows)
{
    const qint64 step = 35 * 86400 / (rows - 1);
    const QDateTime start(QDate(2024, 3, 1), QTime(0, 7), QTimeZone::utc());
    bench.setNow(start.addSecs(step * rows));
    QuovanUsageModel::defaultModel();
    auto ctx = QuovanStore::context();
    for (int i = 0; i < rows; ++i) {
        auto row = ctx->insertNewObject(QStringLiteral("History"));
        row->setValue(start.addSecs(step * i), QStringLiteral("timeStamp"));
        row->setValue(QVariant::fromValue<quint64>(quint64(i) * 150000), QStringLiteral("CellIn"));
        row->setValue(QVariant::fromValue<quint64>(quint64(i) * 20000), QStringLiteral("CellOut"));
        row->setValue(QVariant::fromValue<quint64>(quint64(i) * 450000), QStringLiteral("WifiIn"));
        row->setValue(QVariant::fromValue<quint64>(quint64(i) * 60000), QStringLiteral("WifiOut"));
        row->setValue(start.addSecs(-3600), QStringLiteral("rebootDate"));
    }
    ctx->save();
}

void rawHistoryFirstPaint(benchmark::State& state)
{
    UsageBench bench;
    Calendar::setTimeZoneForTesting(QTimeZone::utc());
    fillStore(bench, int(state.range(0)));
    registerSummaryStoryboard();
    auto sb = UIStoryboard::storyboardWithName(summaryStoryboardName());
    auto settings = sb->instantiateViewControllerWithIdentifier(QStringLiteral("Settings"));
    auto nav = std::make_shared<UINavigationController>(settings);
    UIWindow window;
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    QCoreApplication::processEvents();
    size_t rowsShown = 0, cells = 0;
    for (auto _ : state) {
        settings->performSegueWithIdentifier(QStringLiteral("History Samples"), nullptr);
        auto* table = static_cast<QuovanHistDumpVC*>(nav->topViewController());
        window.repaint(); // the first paint of the pushed table
        if (state.range(1))
            QCoreApplication::processEvents(); // and the whole list read
        rowsShown = table->historyData().size();
        cells = table->tableView()->visibleCells().size();
        state.PauseTiming();
        nav->popViewControllerAnimated(false);
        QCoreApplication::processEvents();
        // A fresh store each time, as after a start of the program (nothing cached).
        UsageBench::restartProgram();
        QuovanUsageModel::defaultModel();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rowsShown);
    state.counters["cells_painted"] = double(cells);
    window.setRootViewController(nullptr);
    QCoreApplication::processEvents();
    Calendar::setTimeZoneForTesting(QTimeZone());
}
// Second argument 1: until the whole list is read and shown as well.
BENCHMARK(rawHistoryFirstPaint)
    ->Args({35 * 96 + 1, 0})
    ->Args({100000, 0})
    ->Args({35 * 96 + 1, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
} // namespace quovan

QUOVAN_WIDGETS_BENCHMARK_MAIN()
