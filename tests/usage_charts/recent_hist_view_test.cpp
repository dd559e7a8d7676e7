// The recent-history chart of the summary and details cells, over a real store.
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/ScreenTest.h"
#include "tests/usage_charts/ChartFixture.h"
#include "usage/screens/QuovanRecentHistView.h"

#include <gtest/gtest.h>

namespace quovan {

namespace {

class RecentHistViewTest : public ChartTest {
protected:
    std::unique_ptr<QuovanRecentHistView> view = std::make_unique<QuovanRecentHistView>(CGRectMake(0, 0, 300, 110));

    // The bars' centres in x units of one day, as the plot space places them.
    static std::vector<double> centres(ChartBarPlot& plot)
    {
        std::vector<double> out;
        for (const auto& b : plot.bars())
            out.push_back(b.location + plot.barOffset());
        return out;
    }
    static std::vector<double> tips(ChartBarPlot& plot)
    {
        std::vector<double> out;
        for (const auto& b : plot.bars())
            out.push_back(b.tip);
        return out;
    }
};

bool hasRedPixel(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                return true;
        }
    return false;
}

} // namespace

TEST_F(RecentHistViewTest, ThreeDaysDrawThreeBarPairsInAFiveDayRange)
{
    QuovanUsageModel& model = QuovanUsageModel::defaultModel();
    addDailyRows(QDate(2024, 5, 27), QDate(2024, 5, 30)); // three days after the starting row
    view->configure();
    view->updateHistory(&model.cell());

    auto graph = view->hostedGraph();
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->axisSet(), nullptr) << "no axes, labels or grid";
    EXPECT_EQ(graph->title, QStringLiteral("Usage History"));
    EXPECT_EQ(graph->themeName(), QStringLiteral("Plain White"));
    EXPECT_EQ(graph->defaultPlotSpace()->xRange(), ChartPlotRange::make(0, 5));
    // Green first, so that the red bars are drawn over them.
    ASSERT_EQ(graph->allPlots().size(), 2u);
    EXPECT_EQ(graph->allPlots()[0], view->outPlot());
    EXPECT_EQ(graph->allPlots()[1], view->inPlot());

    ChartBarPlot& in = *view->inPlot();
    ChartBarPlot& out = *view->outPlot();
    EXPECT_EQ(centres(in), (std::vector<double>{0.5, 1.5, 2.5}));
    EXPECT_EQ(centres(out), (std::vector<double>{0.5, 1.5, 2.5}));
    EXPECT_DOUBLE_EQ(in.barWidth(), 0.7);

    // The cellular history's bars, in megabytes.
    const auto history = model.recentDayHistory(&model.cell());
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 3u);
    std::vector<double> wantIn, wantOut;
    float peak = 0;
    for (const auto& e : *history) {
        wantIn.push_back(double(e.usedIn) / MiB);
        wantOut.push_back(double(e.usedIn + e.usedOut) / MiB);
        peak = std::max(peak, float(wantOut.back()));
    }
    EXPECT_EQ(tips(in), wantIn);
    EXPECT_EQ(tips(out), wantOut);
    EXPECT_GT(peak, 1.0f);
    EXPECT_EQ(graph->defaultPlotSpace()->yRange(), ChartPlotRange::make(0, 2.5)) << "peak " << peak;

    // Refilled for Wi-Fi, which moves twice as much.
    view->updateHistory(&model.wifi());
    EXPECT_DOUBLE_EQ(tips(*view->inPlot()).back(), 2 * wantIn.back());
    EXPECT_EQ(graph->defaultPlotSpace()->yRange(), ChartPlotRange::make(0, 5));
}

TEST_F(RecentHistViewTest, OnlyTheLastFiveDays)
{
    QuovanUsageModel& model = QuovanUsageModel::defaultModel();
    addDailyRows(QDate(2024, 5, 20), QDate(2024, 5, 30));
    view->configure();
    view->updateHistory(&model.cell());
    ASSERT_TRUE(view->usageHistory());
    ASSERT_EQ(view->usageHistory()->size(), 5u);
    EXPECT_EQ(view->usageHistory()->front().date, local(QDate(2024, 5, 26)));
    EXPECT_EQ(view->inPlot()->bars().size(), 5u);
    EXPECT_DOUBLE_EQ(view->inPlot()->bars().back().location, 4.0);
}

TEST_F(RecentHistViewTest, NoOrOneRowShowsNoBarsOnTheShortestAxis)
{
    QuovanUsageModel& model = QuovanUsageModel::defaultModel();
    for (int rows : {0, 1}) {
        if (rows == 1)
            addRow(bench().now().addSecs(-60), 5 * MiB, MiB);
        view->configure();
        view->updateHistory(&model.cell());
        EXPECT_FALSE(view->usageHistory()) << rows << " rows";
        EXPECT_TRUE(view->inPlot()->bars().empty());
        EXPECT_TRUE(view->outPlot()->bars().empty());
        EXPECT_EQ(view->hostedGraph()->defaultPlotSpace()->yRange(), ChartPlotRange::make(0, 0.1));
        const QImage shot = grabView(view.get());
        EXPECT_FALSE(isBlankImage(shot)) << "the title is still drawn";
        EXPECT_FALSE(hasRedPixel(shot));
    }
}

TEST_F(RecentHistViewTest, FilledBeforeBeingConfiguredDrawsNothing)
{
    // A cell may fill its chart before setting it up: nothing to draw, no crash.
    QuovanUsageModel& model = QuovanUsageModel::defaultModel();
    addDailyRows(QDate(2024, 5, 27), QDate(2024, 5, 30));
    view->updateHistory(&model.cell());
    EXPECT_FALSE(view->hostedGraph());
    EXPECT_TRUE(isBlankImage(grabView(view.get())));
    view->configure();
    view->updateHistory(&model.cell());
    EXPECT_EQ(view->inPlot()->bars().size(), 3u);
}

TEST_F(RecentHistViewTest, AGraphKeptAfterTheViewGoesAsksNoOne)
{
    QuovanUsageModel& model = QuovanUsageModel::defaultModel();
    addDailyRows(QDate(2024, 5, 27), QDate(2024, 5, 30));
    view->configure();
    view->updateHistory(&model.cell());
    auto graph = view->hostedGraph();
    view.reset();
    graph->reloadData();
    for (const auto& plot : graph->allPlots())
        EXPECT_TRUE(plot->bars().empty());
}

TEST_F(RecentHistViewTest, ScreenshotShowsTheBars)
{
    QuovanUsageModel& model = QuovanUsageModel::defaultModel();
    addDailyRows(QDate(2024, 5, 27), QDate(2024, 5, 30));
    view->configure();
    view->updateHistory(&model.cell());
    const QImage shot = grabView(view.get());
    saveScreenshotIfAsked(shot, QStringLiteral("recent_hist_view"));
    EXPECT_FALSE(isBlankImage(shot));
    EXPECT_TRUE(hasRedPixel(shot));
    EXPECT_TRUE(labelsFit(view.get()));
    // As low as the phone's summary row: the bars stay below the title.
    auto low = std::make_unique<QuovanRecentHistView>(CGRectMake(0, 0, 117, 48));
    low->configure();
    low->updateHistory(&model.cell());
    saveScreenshotIfAsked(grabView(low.get()), QStringLiteral("recent_hist_view_phone"));
    EXPECT_TRUE(labelsFit(low.get()));
    EXPECT_TRUE(hasRedPixel(grabView(low.get())));
}

} // namespace quovan
