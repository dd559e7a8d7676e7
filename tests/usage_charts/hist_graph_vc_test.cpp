// The full-screen usage graph: what its load takes and writes, its dated
// title, day labels and value axis, its empty cases and its orientation.
#include "platform/services/Analytics.h"
#include "platform/ui/UIKit.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/ScreenTest.h"
#include "tests/usage_charts/ChartFixture.h"
#include "usage/screens/QuovanHistGraphVC.h"
#include "usage/screens/QuovanSummaryStoryboard.h"
#include "usage/screens/QuovanSummaryVC.h"

#include <gtest/gtest.h>

namespace quovan {

namespace {

class HistGraphTest : public ChartTest {
protected:
    std::shared_ptr<QuovanHistGraphVC> vc = std::make_shared<QuovanHistGraphVC>();

    // The cellular interface active, as the summary sets it before the segue.
    QuovanUsageModel& activeCell()
    {
        QuovanUsageModel& model = QuovanUsageModel::defaultModel();
        model.setActiveIfa(&model.cell());
        return model;
    }
    // Daily rows from first to the day before today; the load's own sample
    // continues them today.
    void rowsUpToYesterday(QDate first)
    {
        const Counts c = addDailyRows(first, Calendar::localDate(bench().now()).addDays(-1));
        bench().setCounts(c.cellIn, c.cellOut, c.wifiIn, c.wifiOut);
    }
    ChartXYGraph& graph() { return *vc->hostView()->hostedGraph(); }
    std::vector<std::string> labelTexts()
    {
        std::vector<std::string> out;
        for (const auto& l : graph().axisSet()->xAxis.axisLabels)
            out.push_back(l.text.toStdString());
        return out;
    }
    std::vector<double> labelLocations()
    {
        std::vector<double> out;
        for (const auto& l : graph().axisSet()->xAxis.axisLabels)
            out.push_back(l.tickLocation);
        return out;
    }
    // Charts again for another cycle end, as a load would.
    void chartWithCycleEnd(const QDateTime& end)
    {
        QuovanUsageModel::defaultModel().cell().setBillingCycleEndDate(end);
        vc->configureAxes();
    }
};

size_t historyRows() { return QuovanUsageModel::defaultModel().getHistory().size(); }

} // namespace

TEST_F(HistGraphTest, LoadSamplesWritesARowAndChartsTheActiveInterface)
{
    QuovanUsageModel& model = activeCell();
    rowsUpToYesterday(QDate(2024, 5, 1));
    const size_t before = historyRows();
    const int reads = bench().reads();
    vc->view();
    EXPECT_EQ(historyRows(), before + 1) << "the load writes a \"History\" row";
    EXPECT_GT(bench().reads(), reads) << "and takes a sample first";

    // The last 30 days of the cellular history: 2 to 31 May.
    ASSERT_TRUE(vc->usageHistory());
    ASSERT_EQ(vc->usageHistory()->size(), 30u);
    EXPECT_EQ(vc->usageHistory()->front().date, local(QDate(2024, 5, 2)));
    EXPECT_EQ(vc->inPlot()->bars().size(), 30u);
    EXPECT_DOUBLE_EQ(vc->inPlot()->bars()[10].tip, 1.0) << "1 MiB received a day";
    EXPECT_DOUBLE_EQ(vc->outPlot()->bars()[10].tip, 1.5);
    EXPECT_DOUBLE_EQ(vc->inPlot()->barOffset(), 0.75);
    EXPECT_DOUBLE_EQ(vc->inPlot()->barWidth(), 0.75);
    ASSERT_EQ(graph().allPlots().size(), 2u);
    EXPECT_EQ(graph().allPlots()[0], vc->outPlot()) << "the red bars are drawn over the green";

    EXPECT_EQ(graph().themeName(), QStringLiteral("Dark Gradients"));
    const QDateTime end = model.cell().billingCycleEndDate();
    ASSERT_TRUE(end.isValid());
    const QString last = QLocale().toString(Calendar::localDate(end).addDays(-1), QStringLiteral("MMM d, yyyy"));
    EXPECT_EQ(graph().title.toStdString(), "Data Usage: May 2, 2024 - " + last.toStdString());
    const ChartXYAxisSet& axes = *graph().axisSet();
    EXPECT_EQ(axes.xAxis.title, QStringLiteral("Day of Month"));
    EXPECT_EQ(axes.yAxis.title, QStringLiteral("Data Used (MB)"));
    EXPECT_EQ(axes.yAxis.labelingPolicy, ChartAxisLabelingPolicyAutomatic);
    EXPECT_EQ(axes.xAxis.labelingPolicy, ChartAxisLabelingPolicyNone);
    EXPECT_EQ(graph().defaultPlotSpace()->yRange(), ChartPlotRange::make(0, 2.5)) << "peak 1.5 MB";
    EXPECT_EQ(vc->screenName(), QStringLiteral("Usage Graph (Pro)"));
}

TEST_F(HistGraphTest, DayLabelsEveryFourthDayOfTheCycle)
{
    activeCell();
    rowsUpToYesterday(QDate(2024, 5, 1));
    vc->view(); // first: 2 May
    const struct {
        QDate end; // the cycle's end: its last day is the day before
        double days;
        std::vector<std::string> labels;
    } cases[] = {
        {QDate(2024, 6, 2), 30, {"05/02", "05/06", "05/10", "05/14", "05/18", "05/22", "05/26"}},
        {QDate(2024, 6, 1), 29, {"05/02", "05/06", "05/10", "05/14", "05/18", "05/22", "05/26"}},
        {QDate(2024, 5, 7), 4, {"05/02"}},
        {QDate(2024, 5, 6), 3, {}},
    };
    for (const auto& c : cases) {
        chartWithCycleEnd(local(c.end));
        SCOPED_TRACE(c.days);
        EXPECT_EQ(graph().defaultPlotSpace()->xRange(), ChartPlotRange::make(0, c.days));
        EXPECT_EQ(labelTexts(), c.labels);
        std::vector<double> at;
        for (size_t k = 0; k < c.labels.size(); ++k)
            at.push_back(4.0 * double(k) + 0.75);
        EXPECT_EQ(labelLocations(), at);
        const auto& ticks = graph().axisSet()->xAxis.majorTickLocations;
        EXPECT_EQ(std::vector<double>(ticks.begin(), ticks.end()), at);
        for (const auto& l : graph().axisSet()->xAxis.axisLabels)
            EXPECT_EQ(l.offset, 4.0);
    }
}

TEST_F(HistGraphTest, CycleEndingBeforeTheFirstDayDrawsAnEmptyChart)
{
    activeCell();
    rowsUpToYesterday(QDate(2024, 5, 1));
    vc->view();
    vc->view()->setFrame(CGRectMake(0, 0, 844, 390));
    for (QDate end : {QDate(2024, 5, 3), QDate(2024, 5, 1), QDate(2024, 4, 1)}) {
        chartWithCycleEnd(local(end));
        SCOPED_TRACE(end.toString().toStdString());
        EXPECT_LE(graph().defaultPlotSpace()->xRange().length, 0);
        EXPECT_TRUE(labelTexts().empty());
        EXPECT_TRUE(vc->inPlot()->barRects(graph().plotAreaRect(vc->hostView()->bounds())).empty());
        EXPECT_FALSE(isBlankImage(grabView(vc->view()))) << "the frame and axes are still drawn";
    }
}

TEST_F(HistGraphTest, WithoutHistoryOrActiveInterfaceTheTitleIsUndated)
{
    const struct {
        bool rows;
        bool active;
        bool hasHistory;
    } cases[] = {{false, true, false}, {true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        QuovanUsageModel& model = QuovanUsageModel::defaultModel();
        if (c.rows)
            rowsUpToYesterday(QDate(2024, 5, 20));
        model.setActiveIfa(c.active ? &model.cell() : nullptr);
        vc->view();
        EXPECT_EQ(bool(vc->usageHistory()), c.hasHistory);
        EXPECT_EQ(graph().title.toStdString(), "Data Usage");
        EXPECT_EQ(graph().defaultPlotSpace()->xRange(), ChartPlotRange::make(0, 31));
        EXPECT_TRUE(labelTexts().empty());
        if (!c.hasHistory) {
            EXPECT_EQ(graph().defaultPlotSpace()->yRange(), ChartPlotRange::make(0, 0.1));
            EXPECT_TRUE(vc->inPlot()->bars().empty());
        } else {
            // No active interface: the Wi-Fi history, 3 MiB a day.
            EXPECT_DOUBLE_EQ(vc->outPlot()->bars()[2].tip, 3.0);
        }
        vc = std::make_shared<QuovanHistGraphVC>();
        freshBench();
    }
}

// Across a daylight-saving change calendar days keep the labels and the
// title on the right dates (86,400-second steps would land an hour off
// midnight, on the day before).
TEST_F(HistGraphTest, DaylightSavingChangesKeepDatesOnTheirDays)
{
    const struct {
        const char* zone;
        QDate today, first, end;
        const char* title;
        double days;
        std::vector<std::string> labels;
    } cases[] = {
        // Autumn: 25 October 2026 has 25 hours in Berlin.
        {"Europe/Berlin", QDate(2026, 10, 31), QDate(2026, 10, 10), QDate(2026, 11, 1),
         "Data Usage: Oct 11, 2026 - Oct 31, 2026", 20, {"10/11", "10/15", "10/19", "10/23", "10/27"}},
        // Spring: 29 March 2026 has 23 hours; the cycle's last day is the 29th.
        {"Europe/Berlin", QDate(2026, 3, 29), QDate(2026, 3, 20), QDate(2026, 3, 30),
         "Data Usage: Mar 21, 2026 - Mar 29, 2026", 8, {"03/21", "03/25"}},
        // The southern hemisphere: New Zealand moves back on 5 April 2026.
        {"Pacific/Auckland", QDate(2026, 4, 10), QDate(2026, 3, 25), QDate(2026, 4, 11),
         "Data Usage: Mar 26, 2026 - Apr 10, 2026", 15, {"03/26", "03/30", "04/03"}},
        // Santiago skips midnight on 6 September 2026: the first day starts at 01:00.
        {"America/Santiago", QDate(2026, 9, 19), QDate(2026, 9, 5), QDate(2026, 9, 20),
         "Data Usage: Sep 6, 2026 - Sep 19, 2026", 13, {"09/06", "09/10", "09/14"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        useZone(c.zone);
        setNow(c.today);
        QuovanUsageModel& model = activeCell();
        rowsUpToYesterday(c.first);
        vc->view();
        ASSERT_TRUE(vc->usageHistory());
        for (const auto& e : *vc->usageHistory())
            EXPECT_EQ(e.date, Calendar::startOfDay(e.date)) << "day starts at its first local moment";
        model.cell().setBillingCycleEndDate(local(c.end));
        vc->configureAxes();
        EXPECT_EQ(graph().title.toStdString(), c.title);
        EXPECT_EQ(graph().defaultPlotSpace()->xRange(), ChartPlotRange::make(0, c.days));
        EXPECT_EQ(labelTexts(), c.labels);
        vc = std::make_shared<QuovanHistGraphVC>();
        freshBench();
    }
}

TEST_F(HistGraphTest, DisplayUnitsScaleTheBarsButNotTheTitle)
{
    activeCell();
    rowsUpToYesterday(QDate(2024, 5, 20));
    setDisplayUnits(qint64(1));
    vc->view();
    EXPECT_DOUBLE_EQ(vc->inPlot()->bars()[2].tip, 1024.0);
    EXPECT_EQ(graph().defaultPlotSpace()->yRange(), ChartPlotRange::make(0, 2500)) << "peak 1,536 KB";
    EXPECT_EQ(graph().axisSet()->yAxis.title, QStringLiteral("Data Used (MB)"));
}

TEST_F(HistGraphTest, OrientationOnPhoneAndTablet)
{
    const struct {
        int idiom;
        int mask;
        bool autorotatesToLandscapeRight;
        int windowWidthShown;
    } cases[] = {
        {UIUserInterfaceIdiomPhone, UIInterfaceOrientationMaskLandscapeRight, true, 844},
        {UIUserInterfaceIdiomPad, UIInterfaceOrientationMaskAll, false, 768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idiom);
        UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(c.idiom);
        auto graphVC = std::make_shared<QuovanHistGraphVC>();
        EXPECT_EQ(graphVC->supportedInterfaceOrientations(), c.mask);
        EXPECT_EQ(graphVC->preferredInterfaceOrientationForPresentation(), UIInterfaceOrientationLandscapeRight);
        EXPECT_TRUE(graphVC->shouldAutorotate());
        EXPECT_EQ(graphVC->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientationLandscapeRight),
                  c.autorotatesToLandscapeRight);
        EXPECT_FALSE(graphVC->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientationPortrait));

        // Pushed over a portrait screen: the phone turns to landscape right
        // while the graph is shown and back to portrait when it leaves; the
        // screen's name goes to the analytics tracker when it appears.
        Analytics::sharedInstance().resetForTesting();
        Analytics::sharedInstance().trackerWithTrackingId(QStringLiteral("test-tracker"));
        auto below = std::make_shared<UIViewController>();
        auto nav = std::make_shared<UINavigationController>(below);
        UIWindow window;
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        nav->pushViewController(graphVC, false);
        settle();
        EXPECT_EQ(window.frame().width(), c.windowWidthShown);
        const auto& hits = Analytics::sharedInstance().pendingHits();
        ASSERT_FALSE(hits.empty());
        EXPECT_EQ(hits.back().type, AnalyticsHit::Type::ScreenView);
        EXPECT_EQ(hits.back().screenName, QStringLiteral("Usage Graph (Pro)"));
        nav->popViewControllerAnimated(false);
        settle();
        EXPECT_EQ(window.frame().width(), UIScreen::mainScreen()->bounds().width());
        EXPECT_EQ(UIDevice::currentDevice()->orientation(), UIInterfaceOrientationPortrait);
        UIApplication::sharedApplication()->resetForTesting();
        Analytics::sharedInstance().resetForTesting();
    }
}

TEST_F(HistGraphTest, SummaryHistoryButtonsOpenTheGraphOfTheirInterface)
{
    UserDefaults::standard().setBool(true, QStringLiteral("First Run")); // not the first launch
    rowsUpToYesterday(QDate(2024, 5, 20));
    auto nav = makeSummaryTab();
    UIWindow window;
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    auto* summary = dynamic_cast<QuovanSummaryVC*>(nav->topViewController());
    ASSERT_TRUE(summary);

    summary->wifiHistoryPressed(nullptr);
    settle();
    auto* graphVC = dynamic_cast<QuovanHistGraphVC*>(nav->topViewController());
    ASSERT_TRUE(graphVC) << "the segue leads to the usage graph";
    ASSERT_TRUE(graphVC->usageHistory());
    EXPECT_DOUBLE_EQ(graphVC->inPlot()->bars()[2].tip, 2.0) << "Wi-Fi: 2 MiB received a day";
    EXPECT_EQ(window.frame().width(), 844);

    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(window.frame().width(), 390);
    UIApplication::sharedApplication()->resetForTesting();
}

TEST_F(HistGraphTest, ScreenshotIsNotBlankAndItsTitleFitsInBothIdioms)
{
    activeCell();
    rowsUpToYesterday(QDate(2024, 5, 1));
    for (const auto& [idiom, width] : {std::pair{int(UIUserInterfaceIdiomPhone), 844}, std::pair{int(UIUserInterfaceIdiomPad), 768}}) {
        SCOPED_TRACE(idiom);
        UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(idiom);
        auto graphVC = std::make_shared<QuovanHistGraphVC>();
        auto nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        UIWindow window;
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        nav->pushViewController(graphVC, false);
        settle();
        EXPECT_EQ(graphVC->hostView()->frame().width(), width) << "the graph fills the screen";
        const QImage shot = grabView(graphVC->view());
        saveScreenshotIfAsked(shot, idiom ? QStringLiteral("usage_graph_tablet") : QStringLiteral("usage_graph"));
        EXPECT_FALSE(isBlankImage(shot));
        EXPECT_GT(distinctColours(shot), 16);
        EXPECT_TRUE(labelsFit(graphVC->view()));
        UIApplication::sharedApplication()->resetForTesting();
    }
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(UIUserInterfaceIdiomPhone);
}

// The graph opened again within two hours of the last load: a "History" row
// stored meanwhile (a background fetch) is in its bars.
TEST_F(HistGraphTest, AGraphOpenedAgainIncludesTheRowsStoredSince)
{
    QuovanUsageModel& model = activeCell();
    const Counts c = addDailyRows(QDate(2024, 5, 1), QDate(2024, 5, 30));
    bench().setCounts(c.cellIn, c.cellOut, c.wifiIn, c.wifiOut);
    vc->view();
    ASSERT_TRUE(vc->usageHistory());
    EXPECT_DOUBLE_EQ(vc->inPlot()->bars().back().tip, 0.5) << "since midnight";

    bench().advance(15 * 60);
    bench().setCounts(c.cellIn + 3 * MiB, c.cellOut + MiB, c.wifiIn, c.wifiOut);
    model.updateHistory();
    auto again = std::make_shared<QuovanHistGraphVC>();
    again->view();
    ASSERT_TRUE(again->usageHistory());
    EXPECT_DOUBLE_EQ(again->inPlot()->bars().back().tip, 3.5);
    EXPECT_DOUBLE_EQ(again->outPlot()->bars().back().tip, 4.75) << "stacked on the received bar";
}

} // namespace quovan
