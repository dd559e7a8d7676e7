// The summary's rows: which cell and height each row has, by billing-cycle
// sync, number of counters and idiom; the counter rows' texts.
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/SummaryScene.h"
#include "tests/support/ScreenTest.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/CntrSumCell.h"

#include <gtest/gtest.h>

namespace quovan {
namespace {

TEST(SummaryTab, FactoryMakesTheSummaryOnTopOfTheFirstTab)
{
    UsageBench bench;
    SummaryScene s(bench);
    ASSERT_EQ(s.nav->viewControllers().size(), 1u);
    EXPECT_NE(dynamic_cast<QuovanSummaryVC*>(s.nav->topViewController()), nullptr);
    EXPECT_EQ(s.summary()->title(), QStringLiteral("Quovan Pro"));
    EXPECT_EQ(s.summary()->storyboardIdentifier(), QStringLiteral("Summary"));
    EXPECT_EQ(s.nav->storyboard()->name(), summaryStoryboardName());
    EXPECT_TRUE(s.summary()->isOnScreen());
    EXPECT_EQ(s.summary()->screenName(), QStringLiteral("Summary (Pro)"));
    EXPECT_EQ(QuovanUsageModel::defaultModel().activeView().get(), static_cast<QuovanActiveView*>(s.summary()));
}

struct LayoutCase {
    bool sync;
    int counters;
    int idiom;
    std::vector<std::pair<QString, double>> rows; // reuse identifier, height
};

void breakCycleSync(QuovanUsageModel& m)
{
    const int day = m.cell().billingCycleStartDate().date().day();
    m.wifi().setMonthDayForCycle(day == 15 ? 16 : 15);
    m.wifi().updateCycleDates(std::nullopt);
}

TEST(SummaryLayout, RowsFollowCycleSyncCountersAndIdiom)
{
    const QString cs = "CellSummary", ws = "WifiSummary", e = "EmptyCell", r = "RatioCell", h = "CounterHeader",
                  c = "Counter";
    const int phone = UIUserInterfaceIdiomPhone, pad = UIUserInterfaceIdiomPad;
    const std::vector<LayoutCase> cases = {
        {true, 0, phone, {{cs, 150}, {ws, 150}, {e, 10}, {r, 60}, {e, 10}, {h, 45}}},
        {true, 0, pad, {{cs, 200}, {ws, 200}, {e, 10}, {r, 90}, {e, 10}, {h, 45}}},
        {false, 0, phone, {{cs, 150}, {ws, 150}, {e, 10}, {h, 45}}},
        {false, 0, pad, {{cs, 200}, {ws, 200}, {e, 10}, {h, 45}}},
        {true, 2, phone, {{cs, 150}, {ws, 150}, {e, 10}, {r, 60}, {e, 10}, {h, 45}, {c, 100}, {c, 100}}},
        {false, 2, phone, {{cs, 150}, {ws, 150}, {e, 10}, {h, 45}, {c, 100}, {c, 100}}},
        {false, 2, pad, {{cs, 200}, {ws, 200}, {e, 10}, {h, 45}, {c, 100}, {c, 100}}},
    };
    for (const LayoutCase& lc : cases) {
        SCOPED_TRACE(testing::Message() << "sync " << lc.sync << ", counters " << lc.counters << ", idiom " << lc.idiom);
        UsageBench bench;
        UserDefaults::standard().setBool(true, QStringLiteral("First Run"));
        QuovanUsageModel& m = QuovanUsageModel::defaultModel();
        m.update();
        if (!lc.sync)
            breakCycleSync(m);
        for (int i = 0; i < lc.counters; ++i)
            m.counters().addCounterForInterface(1 + i % 2);
        SummaryScene s(bench, true, lc.idiom);
        ASSERT_EQ(m.ifaDatesSync(), lc.sync);
        ASSERT_EQ(s.table()->numberOfRowsInSection(0), int(lc.rows.size()));
        for (int row = 0; row < int(lc.rows.size()); ++row) {
            UITableViewCell* cell = s.cellAt(row);
            ASSERT_NE(cell, nullptr) << "row " << row;
            EXPECT_EQ(cell->reuseIdentifier(), lc.rows[row].first) << "row " << row;
            EXPECT_EQ(s.table()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)).height(), lc.rows[row].second)
                << "row " << row;
        }
        // The kept cells are the rows' cells.
        EXPECT_EQ(s.cellAt(0), s.summary()->cellSumCell());
        EXPECT_EQ(s.cellAt(1), s.summary()->wifiSumCell());
        if (lc.sync) {
            EXPECT_EQ(s.cellAt(3), s.summary()->ratioCell());
        }
        EXPECT_EQ(s.summary()->supportedInterfaceOrientations(), lc.idiom == pad ? 30 : 2);
        EXPECT_EQ(s.table()->footerViewForSection(0) != nullptr, true) << "an empty footer ends the table";
    }
}

CntrSumCell* counterCell(SummaryScene& s, int counter)
{
    const int first = QuovanUsageModel::defaultModel().ifaDatesSync() ? 6 : 4;
    return qobject_cast<CntrSumCell*>(s.cellAt(first + counter));
}

TEST(SummaryLayout, CounterRowsShowNameDateAndBytesOfTheirOwnCounter)
{
    UsageBench bench;
    bench.setNow(QDateTime(QDate(2024, 5, 10), QTime(12, 0), QTimeZone::utc()));
    Calendar::setTimeZoneForTesting(QTimeZone::utc());
    UserDefaults::standard().setBool(true, QStringLiteral("First Run"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QuovanUsageModel& m = QuovanUsageModel::defaultModel();
    bench.setCounts(0, 0, 0, 0);
    m.update();
    QuovanCounterModel& counters = m.counters();
    counters.addCounterForInterface(2);
    counters.setName(QStringLiteral("<b>Trip</b> 100% %@ %d"));
    counters.addCounterForInterface(1);
    counters.setName(QStringLiteral("Phone"));
    counters.setStartDate(std::nullopt);
    bench.setCounts(3 * 1048576, 1048576, 5 * 1048576, 2 * 1048576); // cell in/out, Wi-Fi in/out
    m.update();

    SummaryScene s(bench);
    CntrSumCell* wifi = counterCell(s, 0);
    ASSERT_NE(wifi, nullptr);
    EXPECT_EQ(wifi->headingLabel->text(), QStringLiteral("<b>Trip</b> 100% %@ %d")) << "a name is shown as it stands";
    EXPECT_EQ(wifi->dateLabel->text(), QStringLiteral("May 10, 2024, 12:00 PM"));
    EXPECT_EQ(wifi->usageInLabel->text(), QStringLiteral("5.00 MB"));
    EXPECT_EQ(wifi->usageOutLabel->text(), QStringLiteral("2.00 MB"));
    EXPECT_EQ(wifi->usageLabel->text(), QStringLiteral("7.00 MB"));
    EXPECT_EQ(wifi->iconView->image(), UIImage::imageNamed(QStringLiteral("WifiIconBlue32.png")));

    CntrSumCell* cell = counterCell(s, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->headingLabel->text(), QStringLiteral("Phone"));
    EXPECT_EQ(cell->dateLabel->text(), QString()) << "no start date";
    EXPECT_EQ(cell->iconView->image(), UIImage::imageNamed(QStringLiteral("CellTowerIconGreen32.png")));
    EXPECT_FALSE(cell->iconView->image().isNull());
    QLocale::setDefault(QLocale::c());
}

TEST(SummaryLayout, UnreadableDisplayUnitsReadAsMegabytes)
{
    UsageBench bench;
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(true, QStringLiteral("First Run"));
    QuovanUsageModel& m = QuovanUsageModel::defaultModel();
    m.update();
    m.counters().addCounterForInterface(1);
    for (const QVariant& units : {QVariant(QStringLiteral("lots")), QVariant(QVariantMap{{"a", 1}}), QVariant()}) {
        defaults.setObject(units, QStringLiteral("Display Units"));
        SummaryScene s(bench);
        EXPECT_TRUE(counterCell(s, 0)->usageLabel->text().endsWith(QStringLiteral(" MB"))) << units.typeName();
        EXPECT_TRUE(s.summary()->cellSumCell()->usageDecLbl->text().endsWith(QStringLiteral(" MB")));
    }
    defaults.setInteger(2, QStringLiteral("Display Units"));
    SummaryScene s(bench);
    EXPECT_TRUE(counterCell(s, 0)->usageLabel->text().endsWith(QStringLiteral(" GB")));
}

TEST(SummaryLayout, TimerTickOfTheActiveViewSamplesAndRedraws)
{
    UsageBench bench;
    UserDefaults::standard().setBool(true, QStringLiteral("First Run"));
    SummaryScene s(bench);
    QuovanUsageModel& m = QuovanUsageModel::defaultModel();
    const int reads = bench.reads();
    bench.setCounts(40 * 1048576, 0, 0, 0);
    m.timerUpdate();
    EXPECT_GT(bench.reads(), reads);
    EXPECT_EQ(s.summary()->cellSumCell()->usageIntLbl->text(), QStringLiteral("40"));
}

TEST(SummaryScreenshot, PhoneAndTabletRenderTheRows)
{
    for (int idiom : {int(UIUserInterfaceIdiomPhone), int(UIUserInterfaceIdiomPad)}) {
        UsageBench bench;
        UserDefaults::standard().setBool(true, QStringLiteral("First Run"));
        QuovanUsageModel& m = QuovanUsageModel::defaultModel();
        m.update();
        m.cell().setCycleQuota(ByteCount(2048) * 1048576);
        // The longest default name, and four-digit usage beside the quota.
        m.counters().addCounterForInterface(1);
        m.counters().addCounterForInterface(2);
        m.counters().setName(QStringLiteral("Holiday"));
        bench.setCounts(1700 * 1048576ull, 20 * 1048576ull, 300 * 1048576ull, 0);
        SummaryScene s(bench, true, idiom);
        const QImage shot = grabView(s.tabs->view());
        saveScreenshotIfAsked(shot, idiom ? QStringLiteral("summary-tablet") : QStringLiteral("summary-phone"));
        EXPECT_FALSE(isBlankImage(shot));
        EXPECT_GT(distinctColours(shot), 8);
        EXPECT_TRUE(labelsFit(s.tabs->view()));
        // The cellular bar is drawn in green inside its row.
        const QImage row = grabView(s.summary()->cellSumCell());
        int green = 0;
        for (int y = 0; y < row.height(); ++y)
            for (int x = 0; x < row.width(); ++x)
                if (QColor(row.pixel(x, y)) == QColor(0, 255, 0))
                    ++green;
        EXPECT_GT(green, 100);

        // At the idiom's smallest window: the title and "Usage History" whole.
        s.window->setFrame(CGRect(QPointF(0, 0), UIWindow::minimumSizeForIdiom(idiom)));
        settle();
        const QImage small = grabView(s.tabs->view());
        saveScreenshotIfAsked(small, idiom ? QStringLiteral("summary-tablet-smallest") : QStringLiteral("summary-phone-smallest"));
        EXPECT_EQ(s.nav->navigationBar()->shownTitle(), s.nav->navigationBar()->titleText());
        EXPECT_TRUE(labelsFit(s.tabs->view()));
    }
}

} // namespace
} // namespace quovan
