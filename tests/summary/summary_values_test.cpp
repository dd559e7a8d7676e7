// What a summary cell, the share row and the bar show for given values.
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Resources.h"
#include "platform/ui/UIKit.h"
#include "tests/support/SummaryScene.h"
#include "tests/support/ScreenTest.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/ProgressBarView.h"
#include "usage/screens/QuovanRatioCell.h"
#include "usage/screens/QuovanRecentHistView.h"
#include "usage/screens/QuovanSummaryCell.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace quovan {
namespace {

constexpr ByteCount MB = 1048576;
constexpr ByteCount kQuota = 2048 * MB;

enum class Icon { None, Warning, Stop };

struct ValuesCase {
    const char* name;
    std::optional<ByteCount> quota;
    ByteCount total;
    ByteCount projected;
    // Expected texts.
    QString usageInt, usageDec, quotaText, ratio, ratioUnits, projection;
    Icon icon;
    bool boldRed;
    float progress;
};

TEST(SummaryCellValues, EachBranchOfTheFill)
{
    const ByteCount twelve34 = 1234 * MB + 587203; // 1234.56 MB
    const std::vector<ValuesCase> cases = {
        {"no quota", std::nullopt, twelve34, 3000 * MB, "1234", ".56 MB", "", "", "No Limit", "Projected: 3000.00 MB",
         Icon::None, false, 0},
        {"quota of 0 is none", ByteCount(0), 5 * MB, 9 * MB, "5", ".00 MB", "", "", "No Limit", "Projected: 9.00 MB",
         Icon::None, false, 0},
        {"unknown total, quota", kQuota, UnknownByteCount, 3000 * MB, "?", "", "of 2048.00 MB", "", "Unknown",
         "Projected Unknown", Icon::None, false, 0},
        {"unknown total, no quota", std::nullopt, UnknownByteCount, 3000 * MB, "?", "", "", "", "No Limit",
         "Projected Unknown", Icon::None, false, 0},
        {"1.5 times the quota", kQuota, 3072 * MB, 4096 * MB, "3072", ".00 MB", "of 2048", "150", "%",
         "Projected: 200.00%", Icon::Stop, true, 1.5f},
        {"projection at 95 %", kQuota, 1024 * MB, ByteCount(0.95 * double(kQuota)), "1024", ".00 MB", "of 2048", "50",
         "%", "Projected: 95.00%", Icon::Warning, false, 0.5f},
        {"projection at 105 %", kQuota, 1024 * MB, ByteCount(1.05 * double(kQuota)), "1024", ".00 MB", "of 2048", "50",
         "%", "Projected: 105.00%", Icon::Warning, true, 0.5f},
        {"projection at 90 %", kQuota, 1024 * MB, ByteCount(0.9 * double(kQuota)), "1024", ".00 MB", "of 2048", "50", "%",
         "Projected: 90.00%", Icon::None, false, 0.5f},
        {"projection 0", kQuota, 0, 0, "0", ".00 MB", "of 2048", "0", "%", "Projected Unknown", Icon::None, false, 0},
    };
    const UIImage warning = UIImage::imageNamed(QStringLiteral("WarningIcon32.png"));
    const UIImage stop = UIImage::imageNamed(QStringLiteral("StopIcon32.png"));
    ASSERT_FALSE(warning.isNull());
    ASSERT_FALSE(stop.isNull());

    QuovanSummaryCell cell;
    cell.initView(UIColor::greenColor());
    for (const ValuesCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A stop sign and bold red first, so that a branch that forgets to reset shows.
        cell.showValues({1, 30, true, kQuota, 4000 * MB, 5000 * MB, 0});
        QuovanSummaryCell::Values v;
        v.dayIntoCycle = 5;
        v.daysInCycle = 31;
        v.active = true;
        v.quota = c.quota;
        v.total = c.total;
        v.projected = c.projected;
        cell.showValues(v);
        EXPECT_EQ(cell.daysLbl->text(), QStringLiteral("5/31"));
        EXPECT_EQ(cell.usageIntLbl->text(), c.usageInt);
        EXPECT_EQ(cell.usageDecLbl->text(), c.usageDec);
        EXPECT_EQ(cell.quotaLbl->text(), c.quotaText);
        EXPECT_EQ(cell.progress->ratioLbl->text(), c.ratio);
        EXPECT_EQ(cell.progress->ratioUnitsLbl->text(), c.ratioUnits);
        EXPECT_FLOAT_EQ(cell.progress->progress(), c.progress);
        EXPECT_EQ(cell.projectedLbl->text(), c.projection);
        const UIImage expected = c.icon == Icon::Stop ? stop : c.icon == Icon::Warning ? warning : UIImage();
        EXPECT_EQ(cell.statusIconView->image(), expected);
        EXPECT_EQ(cell.projectedLbl->font().bold(), c.boldRed);
        EXPECT_EQ(cell.projectedLbl->textColor(), c.boldRed ? UIColor::redColor() : UIColor::darkGrayColor());
        EXPECT_EQ(cell.projectedLbl->font().pointSize(), 17);
    }
}

TEST(SummaryCellValues, InactiveInterfaceIsHighlightedAndUnitsFollowTheSetting)
{
    QuovanSummaryCell cell;
    cell.showValues({3, 7, false, 3 * 1024 * MB, 1536 * MB, 2 * 1024 * MB, 2});
    EXPECT_TRUE(cell.iconView->isHighlighted());
    EXPECT_TRUE(cell.ifaLbl->isHighlighted());
    EXPECT_EQ(cell.usageIntLbl->text(), QStringLiteral("1"));
    EXPECT_EQ(cell.usageDecLbl->text(), QStringLiteral(".50 GB"));
    EXPECT_EQ(cell.quotaLbl->text(), QStringLiteral("of 3"));
    cell.showValues({3, 7, true, std::nullopt, 1536, 2048, 1});
    EXPECT_FALSE(cell.iconView->isHighlighted());
    EXPECT_EQ(cell.usageIntLbl->text() + cell.usageDecLbl->text(), QStringLiteral("1.50 KB"));
    EXPECT_EQ(cell.projectedLbl->text(), QStringLiteral("Projected: 2.00 KB"));
}

TEST(SummaryCellValues, FillFromTheInterfaceModel)
{
    UsageBench bench;
    UserDefaults::standard().setBool(true, QStringLiteral("First Run"));
    QuovanUsageModel& m = QuovanUsageModel::defaultModel();
    m.update();
    m.cell().setCycleQuota(100 * MB);
    bench.setCounts(20 * MB, 5 * MB, 0, 0);
    bench.setReachability(2); // reached through the cellular interface
    SummaryScene s(bench);
    QuovanSummaryCell* cell = s.summary()->cellSumCell();
    EXPECT_EQ(cell->usageIntLbl->text(), QStringLiteral("25"));
    EXPECT_EQ(cell->quotaLbl->text(), QStringLiteral("of 100"));
    EXPECT_EQ(cell->progress->ratioLbl->text(), QStringLiteral("25"));
    EXPECT_EQ(cell->daysLbl->text(), QStringLiteral("%1/%2").arg(m.cell().billingDayIntoCycle()).arg(m.cell().billingNumberOfDaysInCycle()));
    EXPECT_EQ(cell->ifaLbl->text(), QStringLiteral("Cellular"));
    EXPECT_EQ(s.summary()->wifiSumCell()->ifaLbl->text(), QStringLiteral("WiFi"));
    EXPECT_EQ(s.summary()->wifiSumCell()->progress->ratioUnitsLbl->text(), QStringLiteral("No Limit"));
}

// The projection of the cycle, from the interface model's average since boot
// and the time left to the cycle's end, as the summary shows it.
TEST(SummaryCellValues, ProjectionThroughTheInterfaceModel)
{
    struct Case {
        const char* name;
        qint64 bootAge; // seconds before now
        std::optional<ByteCount> quota;
        QString text;
        bool boldRed;
    } cases[] = {
        // 25 MB in a day since boot, 21.5 days to the end on 1 June: 22.5 × 25 MB.
        {"a day since boot", 86400, std::nullopt, "Projected: 562.50 MB", false},
        {"against a quota", 86400, 1000 * MB, "Projected: 56.25%", false},
        {"past the quota", 86400, 500 * MB, "Projected: 112.50%", true},
        {"under four hours since boot: no average", 3600, std::nullopt, "Projected: 25.00 MB", false},
    };
    for (const Case& c : cases) {
        UsageBench bench;
        Calendar::setTimeZoneForTesting(QTimeZone("UTC"));
        bench.setBootTime(bench.now().addSecs(-c.bootAge));
        UserDefaults::standard().setBool(true, QStringLiteral("First Run"));
        QuovanUsageModel& m = QuovanUsageModel::defaultModel();
        bench.setCounts(0, 0, 0, 0);
        m.update();
        m.cell().setCycleQuota(c.quota);
        bench.setCounts(20 * MB, 5 * MB, 0, 0);
        SummaryScene s(bench);
        QuovanSummaryCell* cell = s.summary()->cellSumCell();
        EXPECT_EQ(cell->projectedLbl->text(), c.text) << c.name;
        EXPECT_EQ(cell->projectedLbl->font().bold(), c.boldRed) << c.name;
        Calendar::setTimeZoneForTesting(QTimeZone());
    }
}

TEST(SummaryCellValues, SplitAtPunctuation)
{
    EXPECT_EQ(QuovanSummaryCell::splitAtPunctuation(QStringLiteral("1234.56 MB")), (QStringList{"1234", "56 MB"}));
    EXPECT_EQ(QuovanSummaryCell::splitAtPunctuation(QStringLiteral("12")), QStringList{"12"});
}

// The filled width of the bar: green pixels along its middle row.
int filledWidth(ProgressBarView& bar)
{
    const QImage image = grabView(&bar);
    int n = 0;
    const int y = image.height() / 2;
    for (int x = 0; x < image.width(); ++x)
        if (QColor(image.pixel(x, y)) == QColor(0, 255, 0))
            ++n;
    return n;
}

TEST(ProgressBar, DrawnWidthsAndLabels)
{
    ProgressBarView bar(CGRect(0, 0, 100, 16));
    bar.initWithColor(UIColor::greenColor());
    EXPECT_FALSE(bar.isUserInteractionEnabled());
    struct Case {
        float value;
        int width;
    };
    for (const Case& c : {Case{0.0f, 8}, Case{0.25f, 31}, Case{1.5f, 100}, Case{1.0f, 100}, Case{-1.0f, 8}, Case{-2.0f, 8}}) {
        bar.setProgress(c.value);
        EXPECT_EQ(filledWidth(bar), c.width) << c.value;
    }
    EXPECT_EQ(ProgressBarView::barWidth(100, 0.25f), 31);

    // The labels belong to the cell; without them the bar still draws.
    bar.setRatio(0.25f);
    EXPECT_EQ(filledWidth(bar), 31);
    bar.setRatio(-1.0f);
    EXPECT_EQ(filledWidth(bar), 31) << "differing cycles change nothing";
    bar.setRatio(3.0f);
    EXPECT_EQ(filledWidth(bar), 100);
}

TEST(ProgressBar, RatioLabels)
{
    QuovanRatioCell cell;
    cell.initView(UIColor::greenColor());
    ProgressBarView& bar = *cell.ratio;
    bar.setRatio(0.25f);
    EXPECT_EQ(bar.primaryLbl->text(), QStringLiteral("25%"));
    EXPECT_EQ(bar.secondaryLbl->text(), QStringLiteral("75%"));
    EXPECT_EQ(bar.errorLbl->text(), QString());
    bar.setRatio(-1.0f);
    EXPECT_EQ(bar.errorLbl->text(), QStringLiteral("Billing Dates Differ"));
    EXPECT_EQ(bar.primaryLbl->text(), QString());
    EXPECT_EQ(bar.secondaryLbl->text(), QString());
    EXPECT_FLOAT_EQ(bar.progress(), 0.25f) << "the bar keeps its share";
    bar.setRatio(std::nanf(""));
    EXPECT_EQ(bar.primaryLbl->text(), QStringLiteral("0%"));
    EXPECT_EQ(bar.secondaryLbl->text(), QStringLiteral("0%"));
    EXPECT_EQ(bar.progress(), 0.0f);
    EXPECT_EQ(bar.errorLbl->text(), QString());
}

TEST(SharesRow, CellularShareOfTheCycleFromTheModel)
{
    EXPECT_FLOAT_EQ(QuovanRatioCell::cellularShare(true, 100, 300), 0.25f);
    EXPECT_EQ(QuovanRatioCell::cellularShare(false, 100, 300), -1.0f);
    EXPECT_TRUE(std::isnan(QuovanRatioCell::cellularShare(true, 0, 0)));

    UsageBench bench;
    UserDefaults::standard().setBool(true, QStringLiteral("First Run"));
    QuovanUsageModel& m = QuovanUsageModel::defaultModel();
    m.update();
    SummaryScene s(bench);
    QuovanRatioCell* row = s.summary()->ratioCell();
    ASSERT_EQ(s.cellAt(3), row);
    EXPECT_EQ(row->ratio->primaryLbl->text(), QStringLiteral("0%")) << "nothing counted yet";
    EXPECT_EQ(row->ratio->secondaryLbl->text(), QStringLiteral("0%"));

    bench.setCounts(100 * MB, 0, 200 * MB, 100 * MB);
    s.summary()->viewWillAppear(false);
    EXPECT_EQ(row->ratio->primaryLbl->text(), QStringLiteral("25%"));
    EXPECT_EQ(row->ratio->secondaryLbl->text(), QStringLiteral("75%"));

    m.wifi().setMonthDayForCycle(m.cell().billingCycleStartDate().date().day() == 15 ? 16 : 15);
    m.wifi().updateCycleDates(std::nullopt);
    row->updateValue();
    EXPECT_EQ(row->ratio->errorLbl->text(), QStringLiteral("Billing Dates Differ"));
}

TEST(SummaryCellValues, HistoryOutOfOrderAndFromTheFutureStillFills)
{
    UsageBench bench;
    Calendar::setTimeZoneForTesting(QTimeZone::utc()); // days split at UTC midnights
    UserDefaults::standard().setBool(true, QStringLiteral("First Run"));
    QuovanUsageModel& m = QuovanUsageModel::defaultModel();
    m.update();
    // Rows written three days ahead, then back at "now": later rows with earlier dates.
    const QDateTime now = bench.now();
    for (int day : {3, 2, 0, 1}) {
        bench.setNow(now.addDays(day));
        bench.setCounts(ByteCount(day + 1) * 10 * MB, MB, 0, 0);
        m.updateHistory();
    }
    bench.setNow(now);
    SummaryScene s(bench);
    QuovanSummaryCell* cell = s.summary()->cellSumCell();
    ASSERT_NE(cell->historyView, nullptr);
    struct Day {
        int day; // after now's
        ByteCount in, out;
    };
    const auto expectDays = [&](const std::vector<Day>& expected) {
        const auto& days = cell->historyView->usageHistory();
        ASSERT_TRUE(days.has_value());
        ASSERT_EQ(days->size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ((*days)[i].date, QDateTime(now.date().addDays(expected[i].day), QTime(0, 0), QTimeZone::utc()));
            EXPECT_EQ((*days)[i].usedIn, expected[i].in);
            EXPECT_EQ((*days)[i].usedOut, expected[i].out);
        }
        EXPECT_EQ(cell->historyView->numberOfRecordsForPlot(cell->historyView->inPlot().get()), expected.size());
    };
    // Rows stamped after now are left out: today's 10 MB in and 1 MB out alone.
    expectDays({{0, 10 * MB, MB}});

    // Once their times have come the rows count in time order, not in the
    // order written: 10, 20, 30 and 40 MB at noon of days 0 to 3, each day's
    // growth split at midnight.
    bench.setNow(now.addDays(3).addSecs(3600));
    s.summary()->viewWillAppear(false);
    settle();
    expectDays({{0, 15 * MB, MB}, {1, 10 * MB, 0}, {2, 10 * MB, 0}, {3, 5 * MB, 0}});
}

TEST(SummaryCellValues, MissingImagesLeaveTheIconsEmpty)
{
    QTemporaryDir empty;
    Resources::setRootForTesting(empty.path());
    UsageBench bench;
    UserDefaults::standard().setBool(true, QStringLiteral("First Run"));
    QuovanUsageModel& m = QuovanUsageModel::defaultModel();
    m.update();
    m.cell().setCycleQuota(MB);
    bench.setCounts(3 * MB, 0, 0, 0); // over the quota: the stop sign, which is missing
    m.counters().addCounterForInterface(2);
    SummaryScene s(bench);
    QuovanSummaryCell* cell = s.summary()->cellSumCell();
    EXPECT_TRUE(cell->statusIconView->image().isNull());
    EXPECT_TRUE(cell->iconView->image().isNull());
    EXPECT_TRUE(cell->projectedLbl->font().bold()) << "the text still warns";
    EXPECT_FALSE(isBlankImage(grabView(s.tabs->view())));
    Resources::setRootForTesting(QString());
}

} // namespace
} // namespace quovan
