// A table of 200 held rows whose values all change once: from the changes
// to the next painted frame (each cell laid out again once, then painted).
#include "platform/ui/UITableView.h"
#include "platform/ui/UIWindow.h"
#include "tests/support/BenchMain.h"
#include <QCoreApplication>
#include <QEvent>

namespace quovan {
namespace {

class HeldRows : public UITableViewDataSource, public UITableViewDelegate {
public:
    std::vector<UITableViewCell*> cells;
    int numberOfRowsInSection(UITableView*, int) override { return int(cells.size()); }
    UITableViewCell* cellForRowAtIndexPath(UITableView*, const NSIndexPath& ip) override { return cells[size_t(ip.row)]; }
    double heightForRowAtIndexPath(UITableView*, const NSIndexPath&) override { return 22; }
};

// Counts the window's paints.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void allValuesChangeToNextFrame(benchmark::State& state)
{
    constexpr int kRows = 200;
    // Tall enough that every row is on screen and painted.
    UIWindow window(CGRect(0, 0, 390, kRows * 22));
    auto* table = new UITableView(window.bounds());
    HeldRows rows;
    for (int i = 0; i < kRows; ++i) {
        auto* c = new UITableViewCell(UITableViewCellStyleValue1);
        c->textLabel()->setText(QStringLiteral("Day %1").arg(i + 1));
        c->detailTextLabel()->setText(QStringLiteral("1 MB"));
        rows.cells.push_back(c);
    }
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    window.addSubview(table);
    window.show();
    table->reloadData();
    QCoreApplication::processEvents();
    PaintCounter counter;
    rows.cells.back()->detailTextLabel()->installEventFilter(&counter);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < kRows; ++i)
            rows.cells[size_t(i)]->detailTextLabel()->setText(
                QStringLiteral("%1.%2 MB").arg(round % 2 ? 12345 + i : i).arg(i % 100, 2, 10, QLatin1Char('0')));
        const int before = counter.paints;
        while (counter.paints == before)
            QCoreApplication::processEvents();
        // That frame must show the new layout already.
        UILabel* last = rows.cells.back()->detailTextLabel();
        if (last->frame().width() + 1 < last->sizeThatFits(CGSize()).width()) {
            state.SkipWithError("painted before the cells were laid out again");
            break;
        }
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(allValuesChangeToNextFrame)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quovan

QUOVAN_WIDGETS_BENCHMARK_MAIN()
