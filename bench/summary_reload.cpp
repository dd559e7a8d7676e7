// Reloading the summary with 20 user counters: the three kept cells refilled
// from the usage model, spacer, heading and counter cells dequeued per row.
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/UIKit.h"
#include "tests/support/UsageFixture.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/QuovanSummaryStoryboard.h"
#include "usage/screens/QuovanSummaryVC.h"

#include "tests/support/BenchMain.h"

namespace quovan {
namespace {

void summaryReload(benchmark::State& state)
{
    UsageBench bench;
    UserDefaults::standard().setBool(true, QStringLiteral("First Run"));
    QuovanUsageModel& model = QuovanUsageModel::defaultModel();
    model.update();
    for (int i = 0; i < int(state.range(0)); ++i) {
        model.counters().addCounterForInterface(1 + i % 2);
        model.counters().setName(QStringLiteral("Counter %1").arg(i + 1));
    }
    bench.setCounts(700ull << 20, 30ull << 20, 2ull << 30, 100ull << 20);
    model.update();

    registerSummaryStoryboard();
    auto nav = makeSummaryTab();
    UIWindow window;
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    auto* summary = static_cast<QuovanSummaryVC*>(nav->topViewController());
    UITableView* table = summary->table();
    // A tall window so that every row has its cell.
    window.setFrame(CGRect(0, 0, 390, 3000));
    table->reloadData();
    for (auto _ : state) {
        table->reloadData();
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
    state.counters["rows"] = table->numberOfRowsInSection(0);
    state.counters["visible_cells"] = double(table->visibleCells().size());
    window.setRootViewController(nullptr);
    QCoreApplication::processEvents();
}
BENCHMARK(summaryReload)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quovan

QUOVAN_WIDGETS_BENCHMARK_MAIN()
