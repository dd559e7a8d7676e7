// The chart component: where bars land for given ranges, axes and labels,
// and charts whose ranges have no length.
#include "platform/ui/ChartHostingView.h"
#include "tests/support/ScreenTest.h"
#include <gtest/gtest.h>

namespace quovan {
namespace {

// Bars of a day history: location = index, tip = the value of that day.
class Days : public ChartBarPlotDataSource {
public:
    std::vector<double> values;
    int asked = 0;
    unsigned numberOfRecordsForPlot(ChartBarPlot*) override
    {
        ++asked;
        return unsigned(values.size());
    }
    std::optional<double> numberForPlot(ChartBarPlot*, unsigned field, unsigned index) override
    {
        if (field == ChartBarPlotFieldBarLocation)
            return double(index);
        if (field == ChartBarPlotFieldBarTip)
            return values[index];
        return std::nullopt;
    }
};

struct UsageGraph {
    Days days;
    ChartHostingView host{CGRect(0, 0, 400, 300)};
    std::shared_ptr<ChartXYGraph> graph = std::make_shared<ChartXYGraph>(QRectF(0, 0, 400, 300));
    std::shared_ptr<ChartBarPlot> bars = ChartBarPlot::tubularBarPlotWithColor(ChartColor::redColor());
    UsageGraph()
    {
        graph->applyTheme(QStringLiteral("Dark Gradients"));
        graph->paddings = ChartPaddings{0, 0, 0, 0};
        graph->plotAreaFrame.paddings = ChartPaddings{10, 10, 40, 65};
        graph->plotAreaFrame.masksToBorder = false;
        graph->title = QStringLiteral("Data Usage");
        graph->titleTextStyle = ChartTextStyle{ChartColor::whiteColor(), QStringLiteral("Helvetica-Bold"), 16};
        graph->titlePlotAreaFrameAnchor = ChartRectAnchorTop;
        graph->titleDisplacement = QPointF(0, -10);
        graph->defaultPlotSpace()->setXRange(ChartPlotRange::make(0, 31));
        graph->defaultPlotSpace()->setYRange(ChartPlotRange::make(0, 2.5));
        bars->setDataSource(&days);
        bars->setBarWidth(0.75);
        bars->setBarOffset(0.75);
        bars->setLineStyle(ChartLineStyle{ChartColor::lightGrayColor(), 0.25});
        graph->addPlot(bars, graph->defaultPlotSpace());
        host.setHostedGraph(graph);
    }
    QRectF area() const { return graph->plotAreaRect(host.bounds()); }
};

TEST(Chart, BarsLandWhereTheRangesPutThem)
{
    UsageGraph g;
    g.days.values = {0.5, 1.0, 2.5};
    EXPECT_EQ(g.area(), QRectF(65, 10, 325, 250)) << "graph paddings 0, frame paddings 10/10/40/65";
    const auto rects = g.bars->barRects(g.area());
    ASSERT_EQ(rects.size(), 3u);
    // Bar 1: centre at 1 + 0.75, 0.75 wide, from 0 up to 1.0 of 2.5.
    const double unit = 325.0 / 31;
    EXPECT_NEAR(rects[1].left(), 65 + 1.375 * unit, 1e-9);
    EXPECT_NEAR(rects[1].right(), 65 + 2.125 * unit, 1e-9);
    EXPECT_NEAR(rects[1].top(), 260 - 250 * 1.0 / 2.5, 1e-9);
    EXPECT_NEAR(rects[1].bottom(), 260, 1e-9);
    EXPECT_NEAR(rects[2].top(), 10, 1e-9) << "a tip at the end of the range reaches the top";
    // A point of the plot space maps the same way.
    EXPECT_EQ(g.graph->defaultPlotSpace()->plotAreaViewPointForPlotPoint(31, 0, g.area()), QPointF(390, 260));
    // The title hangs 10 points below the top of the plot-area frame.
    EXPECT_DOUBLE_EQ(g.graph->titleRect(g.host.bounds()).top(), 10);
    EXPECT_NEAR(g.graph->titleRect(g.host.bounds()).center().x(), 200, 1);
}

TEST(Chart, RecentHistoryBarsSitAtHalfDays)
{
    Days days;
    days.values = {3, 1, 2};
    ChartHostingView host(CGRect(0, 0, 300, 100));
    auto graph = std::make_shared<ChartXYGraph>(QRectF(0, 0, 300, 100));
    graph->applyTheme(QStringLiteral("Plain White"));
    graph->paddings = ChartPaddings{};
    graph->plotAreaFrame.paddings = ChartPaddings{5, 5, 5, 5};
    graph->defaultPlotSpace()->setXRange(ChartPlotRange::make(0, 5));
    graph->defaultPlotSpace()->setYRange(ChartPlotRange::make(0, 5));
    auto plot = ChartBarPlot::tubularBarPlotWithColor(ChartColor::greenColor());
    plot->setDataSource(&days);
    plot->setBarWidth(0.7);
    plot->setBarOffset(0.5);
    graph->addPlot(plot);
    graph->removeAxisSet();
    host.setHostedGraph(graph);
    const QRectF area = graph->plotAreaRect(host.bounds());
    const auto rects = plot->barRects(area);
    ASSERT_EQ(rects.size(), 3u);
    const double unit = area.width() / 5;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rects[size_t(i)].center().x(), area.left() + (i + 0.5) * unit, 1e-9);
    EXPECT_NEAR(rects[0].width(), 0.7 * unit, 1e-9);
    EXPECT_EQ(graph->axisSet(), nullptr);
    const QImage shot = grabView(&host);
    EXPECT_FALSE(isBlankImage(shot));
    // Green shows where the first bar is.
    const QColor mid = shot.pixelColor(rects[0].center().toPoint());
    EXPECT_GT(mid.green(), 150);
    EXPECT_LT(mid.red(), 100);
}

TEST(Chart, RangesWithoutLengthDrawAnEmptyChart)
{
    for (const auto& [x, y] : std::vector<std::pair<ChartPlotRange, ChartPlotRange>>{
             {{0, 0}, {0, 25}}, {{0, 31}, {0, 0}}, {{0, -3}, {0, 1}}, {{0, 31}, {5, -0.1}}}) {
        SCOPED_TRACE(std::to_string(x.length) + " x " + std::to_string(y.length));
        UsageGraph g;
        g.days.values = {1, 2, 3};
        g.graph->defaultPlotSpace()->setXRange(x);
        g.graph->defaultPlotSpace()->setYRange(y);
        EXPECT_TRUE(g.bars->barRects(g.area()).empty());
        EXPECT_FALSE(g.graph->defaultPlotSpace()->plotAreaViewPointForPlotPoint(1, 1, g.area()));
        EXPECT_FALSE(g.graph->defaultPlotSpace()->isDrawable());
        const QImage shot = grabView(&g.host); // the frame and title still draw, nothing divides by zero
        EXPECT_FALSE(isBlankImage(shot));
    }
    // A host too small for its paddings leaves no plot area, and draws no bars.
    UsageGraph tiny;
    tiny.days.values = {1};
    tiny.host.setFrame(CGRect(0, 0, 40, 30));
    EXPECT_EQ(tiny.area().width(), 0);
    EXPECT_NO_FATAL_FAILURE(grabView(&tiny.host));
}

TEST(Chart, DataIsAskedOnReloadNotOnEveryRepaint)
{
    UsageGraph g;
    g.days.values = {1, 2};
    grabView(&g.host);
    grabView(&g.host);
    EXPECT_EQ(g.days.asked, 1);
    g.days.values.push_back(2.4);
    g.graph->reloadData();
    grabView(&g.host);
    EXPECT_EQ(g.days.asked, 2);
    EXPECT_EQ(g.bars->bars().size(), 3u);
}

TEST(Chart, AxesTakeCustomDayLabelsAndAutomaticValueLabels)
{
    UsageGraph g;
    ChartXYAxis& x = g.graph->axisSet()->xAxis;
    x.labelingPolicy = ChartAxisLabelingPolicyNone;
    x.title = QStringLiteral("Day of Month");
    x.majorTickLength = 4;
    for (int k = 0; k < 7; ++k) {
        const double at = 4 * k + 0.75;
        x.axisLabels.push_back({QStringLiteral("12/%1").arg(1 + 4 * k, 2, 10, QLatin1Char('0')), x.labelTextStyle, at, 4});
        x.majorTickLocations.insert(at);
    }
    const auto xt = x.majorTicks(g.graph->defaultPlotSpace()->xRange());
    ASSERT_EQ(xt.size(), 7u);
    EXPECT_DOUBLE_EQ(xt.back().location, 24.75);
    EXPECT_EQ(xt.front().text, QStringLiteral("12/01"));

    ChartXYAxis& y = g.graph->axisSet()->yAxis;
    y.labelingPolicy = ChartAxisLabelingPolicyAutomatic;
    y.minorTicksPerInterval = 9;
    y.majorGridLineStyle = ChartLineStyle{ChartColor::colorWithGenericGray(0.2), 0.75};
    struct Case {
        ChartPlotRange range;
        std::vector<QString> labels;
    };
    for (const Case& c : std::vector<Case>{
             {{0, 2.5}, {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5"}},
             {{0, 0.1}, {"0.00", "0.02", "0.04", "0.06", "0.08", "0.10"}},
             {{0, 800}, {"0", "200", "400", "600", "800"}},
             {{0, 2600}, {"0", "500", "1000", "1500", "2000", "2500"}}}) {
        std::vector<QString> got;
        for (const auto& t : y.majorTicks(c.range))
            got.push_back(t.text);
        EXPECT_EQ(got, c.labels) << c.range.length;
    }
    EXPECT_EQ(y.minorTicks({0, 2.5}).size(), 5u * 9u) << "nine minor ticks in each interval";
    g.days.values = {1, 2};
    const QImage shot = grabView(&g.host);
    EXPECT_GT(distinctColours(shot), 10);
    saveScreenshotIfAsked(shot, QStringLiteral("usage_graph"));
}

} // namespace
} // namespace quovan
