// The details screen as a summary row opens it: its ten rows for either
// interface with and without quota, adjustment and alerts, the projection's
// colour, the cycle's dates across a daylight-saving change, and the
// screens its rows open.
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kernel/Reachability.h"
#include "platform/ui/UIKit.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/StandInEditor.h"
#include "tests/support/SummaryScene.h"
#include "toolkit/ui/VazTableCell.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/CntrSummaryCell.h"
#include "usage/screens/DataUsageCell.h"
#include "usage/screens/QuovanAdjustVC.h"
#include "usage/screens/QuovanDetailsVC.h"
#include "usage/screens/QuovanIfaEditing.h"
#include "usage/screens/QuovanNotificationsVC.h"
#include "usage/screens/QuovanSummaryStoryboard.h"

#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace quovan {
namespace {

constexpr ByteCount MB = 1048576;
constexpr ByteCount GB = 1024 * MB;

QuovanUsageModel& model() { return QuovanUsageModel::defaultModel(); }

// A bench in Berlin on 10 March 2024, both cycles starting on the 1st: the
// cycle ends on 1 April, a day after the change to summer time.
struct BerlinMarch {
    // Booted two days before by default; nullopt: the boot time is not known.
    explicit BerlinMarch(std::optional<qint64> bootAgeSeconds = 2 * 86400)
    {
        Calendar::setTimeZoneForTesting(QTimeZone("Europe/Berlin"));
        bench.setNow(QDateTime(QDate(2024, 3, 10), QTime(12, 0), QTimeZone("Europe/Berlin")));
        bench.setBootTime(bootAgeSeconds ? std::optional<QDateTime>(bench.now().addSecs(-*bootAgeSeconds)) : std::nullopt);
        for (QuovanIfaModel* ifa : {&model().cell(), &model().wifi()}) {
            ifa->setMonthDayForCycle(1);
            ifa->setDaysForCycle(std::nullopt);
            ifa->setWeekdayForCycle(std::nullopt);
            ifa->calcBillingCycleDates();
        }
    }
    UsageBench bench;
};

QuovanDetailsVC* openDetails(SummaryScene& s, int summaryRow)
{
    s.table()->userSelectRow(NSIndexPath::indexPathForRow(summaryRow, 0));
    settle();
    return dynamic_cast<QuovanDetailsVC*>(s.top());
}

template <class Cell>
Cell* row(QuovanDetailsVC* d, int r)
{
    return dynamic_cast<Cell*>(visibleCell(d->table(), r));
}

QString detailOf(QuovanDetailsVC* d, int r) { return visibleCell(d->table(), r)->detailTextLabel()->text(); }

TEST(DetailsRows, BothInterfacesWithAndWithoutQuotaAdjustmentAndAlerts)
{
    struct Case {
        const char* name;
        int summaryRow; // 0 cellular, 1 Wi-Fi
        int reachable;
        std::optional<ByteCount> quota, adjustment;
        std::vector<int> alerts;
        QString title, icon, quotaLine, projectionLine, adjustLine, notifyLine;
    };
    const std::vector<Case> cases = {
        {"cellular in use, all set", 0, ReachableViaWWAN, 2 * GB, 1 * GB, {50, 80, 100},
         "Cell Usage", "CellTowerIconGreen.png", "50.00% of 2048 MB", "1024 MB (50% of quota)", "1024.00 MB", "50% 80% 100%"},
        {"cellular idle, nothing set", 0, ReachableViaWiFi, std::nullopt, std::nullopt, {},
         "Cell Usage", "CellTowerIconOff.png", "Unlimited Data Plan", "Unknown", "None", "No Alerts"},
        {"a quota of 0 is none", 0, NotReachable, ByteCount(0), ByteCount(0), {80},
         "Cell Usage", "CellTowerIconOff.png", "Unlimited Data Plan", "Unknown", "0.00 MB", " 80%"},
        {"Wi-Fi in use, quota only", 1, ReachableViaWiFi, 4 * GB, std::nullopt, {50, 100},
         "WiFi Usage", "WifiIconBlue.png", "0.00% of 4096 MB", "Unknown", "None", "50% 100%"},
        {"Wi-Fi idle, adjustment only", 1, ReachableViaWWAN, std::nullopt, 512 * MB, {},
         "WiFi Usage", "WifiIconOff.png", "Unlimited Data Plan", "512 MB", "512.00 MB", "No Alerts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BerlinMarch at;
        at.bench.setReachability(c.reachable);
        QuovanIfaModel& ifa = c.summaryRow == 0 ? model().cell() : model().wifi();
        ifa.setCycleQuota(c.quota);
        ifa.setCycleAdjustment(c.adjustment);
        for (int level : {50, 80, 100})
            ifa.setNotifyAlert(std::count(c.alerts.begin(), c.alerts.end(), level) ? (level == 80 ? 3 : 1) : 0, level);
        SummaryScene s(at.bench);
        QuovanDetailsVC* d = openDetails(s, c.summaryRow);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->ifa(), &ifa);
        EXPECT_EQ(d->title(), c.title);
        EXPECT_EQ(d->table()->numberOfRowsInSection(0), 10);

        auto* usage = row<DataUsageCell>(d, 0);
        ASSERT_NE(usage, nullptr);
        EXPECT_TRUE(usage->image->image() == UIImage::imageNamed(c.icon)) << c.icon.toStdString();
        EXPECT_EQ(usage->sentLabel->text(), QStringLiteral("0.00 MB sent"));
        EXPECT_EQ(usage->rcvdLabel->text(), QStringLiteral("0.00 MB received"));

        auto* cycle = row<VazTableCell>(d, 2);
        ASSERT_NE(cycle, nullptr);
        EXPECT_EQ(cycle->detailTextLabel->text(), QStringLiteral("10th of 31 days"));
        // The last day is 31 March, not the moment 86,400 s before the end (30 March, 23:00).
        const DateFormatter shortDate(DateStyle::Short, DateStyle::None);
        EXPECT_EQ(cycle->detail2TextLabel->text(),
                  shortDate.stringFromDate(QDateTime(QDate(2024, 3, 1), QTime(0, 0), QTimeZone("Europe/Berlin"))) + " - "
                      + shortDate.stringFromDate(QDateTime(QDate(2024, 3, 31), QTime(0, 0), QTimeZone("Europe/Berlin"))));

        auto* quota = row<VazTableCell>(d, 3);
        ASSERT_NE(quota, nullptr);
        EXPECT_EQ(quota->detailTextLabel->text(), c.quotaLine);
        EXPECT_EQ(quota->detail2TextLabel->text(), c.projectionLine);
        EXPECT_EQ(detailOf(d, 4), c.adjustLine);
        EXPECT_EQ(detailOf(d, 5), c.notifyLine);
        for (int spacer : {6, 8})
            EXPECT_EQ(visibleCell(d->table(), spacer)->reuseIdentifier(), QStringLiteral("EmptyCell"));
    }
}

TEST(DetailsRows, ProjectionRedOverTheQuotaAndBlackAgainUnder)
{
    BerlinMarch at;
    QuovanIfaModel& cell = model().cell();
    cell.setCycleQuota(2 * GB);
    SummaryScene s(at.bench);
    at.bench.setCounts(1 * GB, 0, 0, 0); // 1 GB in the first 9.5 of 31 days
    QuovanDetailsVC* d = openDetails(s, 0);
    ASSERT_NE(d, nullptr);
    auto* line = row<VazTableCell>(d, 3)->detail2TextLabel.data();
    const auto expected = [&] {
        const float r = float(cell.projectedBytesForCycle()) / float(2 * GB);
        return VazStringValue::stringIntValueWithUnits(cell.projectedBytesForCycle(), 0)
               + QString::asprintf(" (%.0f%% of quota)", double(r * 100.0f));
    };
    ASSERT_GT(cell.projectedBytesForCycle(), 2 * GB);
    EXPECT_EQ(line->text(), expected());
    EXPECT_EQ(line->textColor(), QColor(UIColor::redColor()));

    // Near the cycle's end the same usage projects under the quota.
    at.bench.setNow(QDateTime(QDate(2024, 3, 31), QTime(18, 0), QTimeZone("Europe/Berlin")));
    d->viewWillAppear(false);
    line = row<VazTableCell>(d, 3)->detail2TextLabel.data();
    ASSERT_LT(cell.projectedBytesForCycle(), 2 * GB);
    EXPECT_EQ(line->text(), expected());
    EXPECT_EQ(line->textColor(), QColor(UIColor::blackColor()));

    // Without a quota the projection alone.
    cell.setCycleQuota(std::nullopt);
    d->viewWillAppear(false);
    EXPECT_EQ(row<VazTableCell>(d, 3)->detail2TextLabel->text(),
              VazStringValue::stringIntValueWithUnits(cell.projectedBytesForCycle(), 0));
}

// Two hours after boot nothing is projected beyond the usage itself: 2 GB
// against a quota of 1 GB is red, until the quota goes or the usage is reset
// (the projection then reads "Unknown").
TEST(DetailsRows, ProjectionIsBlackAgainOnceTheQuotaGoesOrItIsUnknown)
{
    struct Case {
        const char* name;
        std::function<void(QuovanIfaModel&)> change;
        QString line;
    };
    const std::vector<Case> cases = {
        {"quota removed", [](QuovanIfaModel& ifa) { ifa.setCycleQuota(std::nullopt); }, "2048 MB"},
        {"projection unknown", [](QuovanIfaModel& ifa) { ifa.resetUsage(); }, "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BerlinMarch at(2 * 3600);
        QuovanIfaModel& cell = model().cell();
        cell.setCycleQuota(1 * GB);
        SummaryScene s(at.bench);
        at.bench.setCounts(2 * GB, 0, 0, 0);
        QuovanDetailsVC* d = openDetails(s, 0);
        ASSERT_NE(d, nullptr);
        auto* line = row<VazTableCell>(d, 3)->detail2TextLabel.data();
        ASSERT_EQ(line->text(), QStringLiteral("2048 MB (200% of quota)"));
        ASSERT_EQ(line->textColor(), QColor(UIColor::redColor()));

        c.change(cell);
        d->viewWillAppear(false);
        line = row<VazTableCell>(d, 3)->detail2TextLabel.data();
        EXPECT_EQ(line->text(), c.line);
        EXPECT_EQ(line->textColor(), QColor(UIColor::blackColor()));
    }
}

TEST(DetailsRows, SinceRebootAndLastRunInTheChosenUnitWithTheirDates)
{
    BerlinMarch at;
    UserDefaults::standard().setInteger(1, QStringLiteral("Display Units")); // kilobytes
    SummaryScene s(at.bench);
    at.bench.setCounts(3072, 512, 10240, 2048);
    QuovanDetailsVC* d = openDetails(s, 0); // samples on appearing
    ASSERT_NE(d, nullptr);
    auto* reboot = row<CntrSummaryCell>(d, 7);
    ASSERT_NE(reboot, nullptr);
    EXPECT_EQ(reboot->headingLabel->text(), QStringLiteral("Since Device Reboot"));
    EXPECT_EQ(reboot->usageInLabel->text(), QStringLiteral("3.00"));
    EXPECT_EQ(reboot->usageOutLabel->text(), QStringLiteral("0.50"));
    EXPECT_EQ(reboot->usageLabel->text(), QStringLiteral("3.50 KB"));
    EXPECT_EQ(reboot->dateLabel->text(), DateFormatter(DateStyle::Short, DateStyle::None).stringFromDate(model().rebootDate()));
    EXPECT_EQ(reboot->timeLabel->text(), DateFormatter(DateStyle::None, DateStyle::Short).stringFromDate(model().rebootDate()));
    auto* lastRun = row<CntrSummaryCell>(d, 9);
    ASSERT_NE(lastRun, nullptr);
    EXPECT_EQ(lastRun->headingLabel->text(), QStringLiteral("Since Last Run"));
    EXPECT_EQ(lastRun->dateLabel->text(),
              DateFormatter(DateStyle::Short, DateStyle::None).stringFromDate(model().cell().dateSinceLastRun()));
    EXPECT_EQ(row<DataUsageCell>(d, 0)->usageLabel->text(), QStringLiteral("3.50 KB"));
}

TEST(DetailsRows, UnknownBootTimeLeavesTheDatesEmptyAndAStrangeUnitShowsMegabytes)
{
    BerlinMarch at(std::nullopt);
    UserDefaults::standard().setInteger((qint64(1) << 32) + 1, QStringLiteral("Display Units"));
    SummaryScene s(at.bench);
    QuovanDetailsVC* d = openDetails(s, 1);
    ASSERT_NE(d, nullptr);
    auto* reboot = row<CntrSummaryCell>(d, 7);
    EXPECT_EQ(reboot->dateLabel->text(), QString());
    EXPECT_EQ(reboot->timeLabel->text(), QString());
    EXPECT_EQ(reboot->usageLabel->text(), QStringLiteral("0.00 MB"));
}

TEST(DetailsSegues, EditorRowsHandOverTheScreensInterfaceAndTheChartOpensTheHistory)
{
    BerlinMarch at;
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(UIUserInterfaceIdiomPhone);
    UIStoryboard::registerStoryboard(QStringLiteral("DetailsTest"), [](UIStoryboard& sb) {
        addSummaryScenes(sb);
        for (const char* scene : {"BillingCycle", "Quota", "AdjustUsage"})
            if (!sb.hasScene(QString::fromLatin1(scene)))
                sb.addScene(QString::fromLatin1(scene), [] { return std::make_shared<StandInEditor>(); });
    });
    auto sb = UIStoryboard::storyboardWithName(QStringLiteral("DetailsTest"));
    for (QuovanIfaModel* ifa : {&model().wifi(), &model().cell()}) {
        model().setActiveIfa(ifa);
        auto details = sb->instantiateViewControllerWithIdentifier(QStringLiteral("Details"));
        auto nav = std::make_shared<UINavigationController>(details);
        UIWindow window;
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        settle();
        auto* d = dynamic_cast<QuovanDetailsVC*>(details.get());
        ASSERT_NE(d, nullptr);
        model().setActiveIfa(nullptr); // kept from load on
        struct Case {
            int row;
            QString scene;
        };
        for (const Case& c : {Case{2, "BillingCycle"}, Case{3, "Quota"}, Case{4, "AdjustUsage"}, Case{5, "Notifications"}}) {
            tapView(visibleCell(d->table(), c.row));
            settle();
            ASSERT_EQ(nav->viewControllers().size(), 2u) << "row " << c.row;
            EXPECT_EQ(nav->topViewController()->storyboardIdentifier(), c.scene);
            auto* editor = dynamic_cast<QuovanIfaEditing*>(nav->topViewController());
            ASSERT_NE(editor, nullptr) << c.scene.toStdString();
            EXPECT_EQ(editor->ifa(), ifa) << c.scene.toStdString();
            nav->popViewControllerAnimated(false);
            settle();
        }
        EXPECT_NE(dynamic_cast<QuovanNotificationsVC*>(sb->instantiateViewControllerWithIdentifier(QStringLiteral("Notifications")).get()),
                  nullptr);
        // Rows without a segue open nothing; the chart opens the history.
        for (int r : {0, 6, 7, 8, 9}) {
            tapView(visibleCell(d->table(), r));
            settle();
            EXPECT_EQ(nav->viewControllers().size(), 1u) << "row " << r;
        }
        tapView(visibleCell(d->table(), 1));
        settle();
        EXPECT_EQ(nav->topViewController()->storyboardIdentifier(), QStringLiteral("Billing History"));
    }
}

TEST(DetailsScreenshots, BothIdiomsDrawEveryRow)
{
    for (int idiom : {UIUserInterfaceIdiomPhone, UIUserInterfaceIdiomPad})
    for (bool smallest : {false, true}) {
        const QString suffix = QString::fromLatin1(idiom == UIUserInterfaceIdiomPad ? "_pad" : "_phone") +
                               QString::fromLatin1(smallest ? "_smallest" : "");
        SCOPED_TRACE(suffix.toStdString());
        BerlinMarch at;
        QuovanIfaModel& cell = model().cell();
        cell.setCycleQuota(2 * GB);
        cell.setCycleAdjustment(1 * GB);
        cell.setNotifyAlert(1, 80);
        SummaryScene s(at.bench, true, idiom);
        if (smallest)
            s.window->setFrame(CGRect(QPointF(0, 0), UIWindow::minimumSizeForIdiom(idiom)));
        at.bench.setCounts(300 * MB, 20 * MB, 0, 0);
        QuovanDetailsVC* d = openDetails(s, 0);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->biPad(), idiom == UIUserInterfaceIdiomPad);
        EXPECT_EQ(d->table()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).height(),
                  idiom == UIUserInterfaceIdiomPad ? 120 : 100);
        const QImage shot = grabView(s.window.get());
        EXPECT_FALSE(isBlankImage(shot));
        EXPECT_GT(distinctColours(shot), 20);
        EXPECT_TRUE(labelsFit(s.window.get()));
        saveScreenshotIfAsked(shot, QStringLiteral("details") + suffix);

        // A longer adjustment typed in its editor: the row shows it whole once back.
        tapView(visibleCell(d->table(), 4));
        settle();
        auto* adjust = dynamic_cast<QuovanAdjustVC*>(s.top());
        ASSERT_NE(adjust, nullptr);
        adjust->adjustField()->becomeFirstResponder();
        adjust->adjustField()->setText(QString());
        QTest::keyClicks(adjust->adjustField()->lineEdit(), QStringLiteral("99999.5"));
        QTest::keyClick(adjust->adjustField()->lineEdit(), Qt::Key_Return);
        settle();
        if (s.top() != d) {
            ASSERT_TRUE(s.tapBack());
        }
        settle();
        ASSERT_EQ(s.top(), d);
        EXPECT_TRUE(detailOf(d, 4).startsWith(QStringLiteral("99"))) << detailOf(d, 4).toStdString();
        const QImage edited = grabView(s.window.get());
        EXPECT_TRUE(labelsFit(s.window.get()));
        saveScreenshotIfAsked(edited, QStringLiteral("details_adjusted") + suffix);
    }
}

} // namespace
} // namespace quovan
