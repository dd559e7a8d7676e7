// Reloading a table of 20 and of 500 rows: the rows' heights are asked for
// all rows, cells only for the rows in view.
#include "platform/ui/UITableView.h"
#include "platform/ui/UIWindow.h"
#include "tests/support/BenchMain.h"

namespace quovan {
namespace {

class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    int rows = 0;
    int numberOfRowsInSection(UITableView*, int) override { return rows; }
    UITableViewCell* cellForRowAtIndexPath(UITableView* t, const NSIndexPath& ip) override
    {
        UITableViewCell* cell = t->dequeueReusableCellWithIdentifier(QStringLiteral("Day"));
        cell->textLabel()->setText(QStringLiteral("Day %1").arg(ip.row + 1));
        cell->detailTextLabel()->setText(QStringLiteral("%1.%2 MB").arg(ip.row * 3).arg(ip.row % 100, 2, 10, QLatin1Char('0')));
        return cell;
    }
    double heightForRowAtIndexPath(UITableView*, const NSIndexPath& ip) override { return ip.row % 10 == 0 ? 60 : 44; }
};

void tableReload(benchmark::State& state)
{
    Rows rows;
    rows.rows = int(state.range(0));
    UIWindow window;
    auto* table = new UITableView(window.bounds());
    table->registerClassForCellReuseIdentifier<UITableViewCell>(QStringLiteral("Day"), UITableViewCellStyleValue1);
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    window.addSubview(table);
    window.show();
    table->reloadData();
    for (auto _ : state) {
        table->reloadData();
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
    state.counters["visible_cells"] = double(table->visibleCells().size());
}
BENCHMARK(tableReload)->Arg(20)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quovan

QUOVAN_WIDGETS_BENCHMARK_MAIN()
