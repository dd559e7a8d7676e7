// The settings screens as a user reaches them from the summary's "Settings"
// button: the unit and badge choosers, background monitoring, both resets
// (what leaves the store, "Counters.plist" and the preferences), the
// interfaces' overviews and alert switches, the history rows, stored
// settings of the wrong type, and both idioms.
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/NotificationCenter.h"
#include "platform/ui/UIKit.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/PythonPlist.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/StandInEditor.h"
#include "tests/support/SummaryScene.h"
#include "usage/model/QuovanStore.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/QuovanHistDayDumpVC.h"
#include "usage/screens/QuovanHistDumpVC.h"
#include "usage/screens/QuovanIfaEditing.h"
#include "usage/screens/QuovanNotificationsVC.h"
#include "usage/screens/QuovanSetBadgeVC.h"
#include "usage/screens/QuovanSetDataVC.h"
#include "usage/screens/QuovanSetUnitsVC.h"
#include "usage/screens/QuovanSettingsVC.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace quovan {
namespace {

constexpr ByteCount MB = 1048576;

QuovanUsageModel& model() { return QuovanUsageModel::defaultModel(); }
UserDefaults& defaults() { return UserDefaults::standard(); }

// The summary's "Settings" button, tapped.
QuovanSettingsVC* openSettings(SummaryScene& s)
{
    if (!s.tapBarButton(QStringLiteral("Settings")))
        return nullptr;
    return dynamic_cast<QuovanSettingsVC*>(s.top());
}

// Taps a row of the screen on top, as a user does.
void tapRow(SummaryScene& s, int row, int section = 0)
{
    auto* tvc = dynamic_cast<UITableViewController*>(s.top());
    ASSERT_NE(tvc, nullptr);
    tapView(visibleCell(tvc->tableView(), row, section));
    settle();
}

std::shared_ptr<UIActionSheet> visibleSheet()
{
    auto sheets = UIActionSheet::visibleActionSheets();
    return sheets.empty() ? nullptr : sheets.back();
}

int checkedRow(QuovanSettingChooserVC* chooser)
{
    int checked = -1;
    for (int code = 0; code < 3; ++code)
        if (chooser->choiceCell(code)->accessoryType() == UITableViewCellAccessoryCheckmark) {
            EXPECT_EQ(checked, -1) << "one checkmark";
            checked = code;
        }
    return checked;
}

TEST(SettingsRoot, TheSummarysSettingsButtonOpensItWithTheFirstLaunchValues)
{
    UsageBench bench;
    UserDefaults::standard(); // the first launch writes its settings
    SummaryScene s(bench, false);
    s.tabs->dismissViewControllerAnimated(false); // the how-to pages
    settle();
    QuovanSettingsVC* root = openSettings(s);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(model().activeView(), nullptr) << "no refresh while the settings are shown";
    EXPECT_EQ(root->displayUnitsLabel()->text(), QStringLiteral("MB"));
    EXPECT_EQ(root->iconBadgeLabel()->text(), QStringLiteral("No Badge"));
    EXPECT_TRUE(root->backMonitorSwitch()->isOn());
    EXPECT_EQ(root->tableView()->numberOfSections(), 5);
}

TEST(SettingsRoot, BackgroundMonitoringOffRemovesTheKeyAndOnWritesYes)
{
    UsageBench bench;
    defaults().setBool(true, QStringLiteral("Background Monitoring"));
    SummaryScene s(bench);
    QuovanSettingsVC* root = openSettings(s);
    ASSERT_NE(root, nullptr);
    tapView(root->backMonitorSwitch());
    EXPECT_FALSE(defaults().objectForKey(QStringLiteral("Background Monitoring")).isValid());
    s.tapBack();
    root = openSettings(s);
    EXPECT_FALSE(root->backMonitorSwitch()->isOn());
    tapView(root->backMonitorSwitch());
    EXPECT_EQ(defaults().objectForKey(QStringLiteral("Background Monitoring")), QVariant(true));
}

TEST(SettingsChoosers, UnitsAndBadgeStoreTheChoiceOnceAndTheRootShowsIt)
{
    UsageBench bench;
    model().wifi().setCycleQuota(100 * MB);
    model().wifi().setCycleAdjustment(50 * MB);
    SummaryScene s(bench);
    QuovanSettingsVC* root = openSettings(s);
    ASSERT_NE(root, nullptr);

    tapRow(s, 0);
    auto* units = dynamic_cast<QuovanSetUnitsVC*>(s.top());
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(checkedRow(units), 0);
    EXPECT_EQ(units->unitsMB(), units->choiceCell(0));
    tapRow(s, 4); // gigabytes
    EXPECT_EQ(defaults().objectForKey(QStringLiteral("Display Units")), QVariant(qint64(2)));
    EXPECT_EQ(checkedRow(units), 2);
    // The same choice again writes nothing (the stored real stays a real).
    defaults().setDouble(2.0, QStringLiteral("Display Units"));
    units->displaySelected();
    tapRow(s, 4);
    EXPECT_EQ(defaults().objectForKey(QStringLiteral("Display Units")).typeId(), QMetaType::Double);
    tapRow(s, 0); // the heading rows choose nothing
    tapRow(s, 1);
    EXPECT_EQ(checkedRow(units), 2);
    tapRow(s, 3);
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("Display Units")), 1);
    s.tapBack();
    EXPECT_EQ(root->displayUnitsLabel()->text(), QStringLiteral("KB"));

    tapRow(s, 1);
    auto* badge = dynamic_cast<QuovanSetBadgeVC*>(s.top());
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(checkedRow(badge), 0);
    tapRow(s, 4); // Wi-Fi: the badge changes at once
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("Display Badge")), 2);
    EXPECT_EQ(checkedRow(badge), 2);
    EXPECT_EQ(NotificationCenter::shared().applicationIconBadgeNumber(), 50);
    tapRow(s, 2);
    EXPECT_EQ(NotificationCenter::shared().applicationIconBadgeNumber(), 0);
    tapRow(s, 3);
    s.tapBack();
    EXPECT_EQ(root->iconBadgeLabel()->text(), QStringLiteral("Cellular"));
}

TEST(SettingsChoosers, StoredValuesOfTheWrongTypeOrRangeShowTheDefault)
{
    struct Case {
        const char* name;
        QVariant stored;
        QString unitsText, badgeText;
        int checked;
    };
    const std::vector<Case> cases = {
        {"absent", QVariant(), "MB", "No Badge", 0},
        {"text holding a number", QStringLiteral("2"), "GB", "WiFi", 2},
        {"text", QStringLiteral("gigabytes"), "MB", "No Badge", 0},
        {"a real", 1.9, "KB", "Cellular", 1},
        {"out of range", qint64(99), "MB", "No Badge", 0},
        {"negative", qint64(-1), "MB", "No Badge", 0},
        {"2^32 + 2, not 2", (qint64(1) << 32) + 2, "MB", "No Badge", 0},
        {"all ones", QVariant::fromValue<quint64>(~quint64(0)), "MB", "No Badge", 0},
        {"a date", QDateTime(QDate(2024, 1, 2), QTime(3, 4), QTimeZone::utc()), "MB", "No Badge", 0},
        {"a list", QVariantList{1, 2}, "MB", "No Badge", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UsageBench bench;
        defaults().setObject(c.stored, QStringLiteral("Display Units"));
        defaults().setObject(c.stored, QStringLiteral("Display Badge"));
        SummaryScene s(bench);
        QuovanSettingsVC* root = openSettings(s);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->displayUnitsLabel()->text(), c.unitsText);
        EXPECT_EQ(root->iconBadgeLabel()->text(), c.badgeText);
        for (int row : {0, 1}) {
            tapRow(s, row);
            auto* chooser = dynamic_cast<QuovanSettingChooserVC*>(s.top());
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(checkedRow(chooser), c.checked);
            s.tapBack();
        }
    }
}

TEST(SettingsReset, AllSettingsBackToDefaultsWithTheCellularBadge)
{
    UsageBench bench;
    QuovanIfaModel& cell = model().cell();
    cell.setCycleQuota(2048 * MB);
    cell.setMonthDayForCycle(15);
    cell.setNotifyAlert(1, 50);
    model().wifi().setCycleQuota(100 * MB);
    defaults().setInteger(2, QStringLiteral("Display Units"));
    defaults().setInteger(2, QStringLiteral("Display Badge"));
    defaults().removeObjectForKey(QStringLiteral("Background Monitoring"));
    SummaryScene s(bench);
    QuovanSettingsVC* root = openSettings(s);
    ASSERT_NE(root, nullptr);

    tapRow(s, 0, QuovanSettingsVC::SectionResetSettings);
    auto sheet = visibleSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), QStringLiteral("Reset all Settings to Defaults?"));
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), QStringLiteral("Reset All Settings"));
    sheet->userTappedButtonAtIndex(sheet->cancelButtonIndex());
    settle();
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("Display Units")), 2);
    EXPECT_EQ(cell.quotaForCycle(), 2048 * MB);

    tapRow(s, 0, QuovanSettingsVC::SectionResetSettings);
    visibleSheet()->userTappedButtonAtIndex(0);
    settle();
    EXPECT_EQ(root->displayUnitsLabel()->text(), QStringLiteral("MB"));
    EXPECT_EQ(root->iconBadgeLabel()->text(), QStringLiteral("Cellular"));
    EXPECT_TRUE(root->backMonitorSwitch()->isOn());
    EXPECT_EQ(cell.quotaForCycle(), std::nullopt);
    EXPECT_EQ(cell.monthDayForCycle(), 1);
    EXPECT_EQ(cell.notifyAlert(50), 0);
    EXPECT_EQ(model().wifi().quotaForCycle(), std::nullopt);

    // What another program reads in the preferences file.
    settle();
    const std::optional<QJsonValue> prefs = readPlistWithPython(bench.preferences());
    if (!prefs)
        GTEST_SKIP() << "python3 is not available";
    const QJsonObject p = prefs->toObject();
    EXPECT_EQ(p.value(QStringLiteral("Display Badge")), QJsonValue(1));
    EXPECT_EQ(p.value(QStringLiteral("Display Units")), QJsonValue(0));
    EXPECT_EQ(p.value(QStringLiteral("Background Monitoring")), QJsonValue(true));
    const QJsonObject cellData = p.value(QStringLiteral("BillCycle Cell Data")).toObject();
    EXPECT_FALSE(cellData.contains(QStringLiteral("BillCycle Quota")));
    EXPECT_EQ(cellData.value(QStringLiteral("BillCycle Month Day")), QJsonValue(1));
}

TEST(SettingsReset, AllDataClearsUsageHistoryAndCountersWithTheirAlerts)
{
    UsageBench bench;
    bench.setCounts(1000, 100, 2000, 200);
    QuovanIfaModel& cell = model().cell();
    cell.setCycleQuota(2048 * MB);
    cell.setNotifyAlert(1, 50);
    defaults().setInteger(2, QStringLiteral("Display Units"));
    SummaryScene s(bench);
    QuovanCounterModel& counters = model().counters();
    for (int type : {1, 2}) {
        counters.addCounterForInterface(type);
        counters.setEndDate(bench.now().addDays(5));
        counters.setAlertOnEndDate(true);
    }
    counters.saveData();
    bench.setCounts(5000, 500, 9000, 900);
    bench.advance(60);
    model().update();
    model().updateHistory();
    cell.setCycleAdjustment(10 * MB);
    ASSERT_GT(model().getHistory().size(), 0u);
    ASSERT_GT(cell.totalBytesForCycle(), 0u);
    const size_t scheduledBefore = NotificationCenter::shared().scheduledLocalNotifications().size();

    QuovanSettingsVC* root = openSettings(s);
    ASSERT_NE(root, nullptr);
    tapRow(s, 0, QuovanSettingsVC::SectionResetData);
    auto sheet = visibleSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), QStringLiteral("Reset all Usage/Counter/History Data?"));
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), QStringLiteral("Reset All Data"));
    sheet->userTappedButtonAtIndex(0);
    settle();

    EXPECT_EQ(cell.totalBytesForCycle(), 0u);
    EXPECT_EQ(model().wifi().totalBytesForCycle(), 0u);
    EXPECT_EQ(cell.adjustmentForCycle(), std::nullopt);
    EXPECT_TRUE(model().getHistory().empty());
    EXPECT_EQ(counters.count(), 0);
    EXPECT_EQ(NotificationCenter::shared().scheduledLocalNotifications().size(), scheduledBefore - 2)
        << "the removed counters' end alerts are cancelled";
    // Settings stay.
    EXPECT_EQ(cell.quotaForCycle(), 2048 * MB);
    EXPECT_EQ(cell.notifyAlert(50), 1);
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("Display Units")), 2);
    EXPECT_EQ(root->displayUnitsLabel()->text(), QStringLiteral("GB"));

    // What a fresh start finds in the store and the counters file.
    UsageBench::restartProgram();
    EXPECT_TRUE(model().getHistory().empty());
    EXPECT_EQ(model().counters().count(), 0);
    if (const auto file = readPlistWithPython(QuovanCounterModel::filePath())) {
        EXPECT_EQ(file->toObject().value(QStringLiteral("Counters")).toArray().size(), 0);
        EXPECT_EQ(file->toObject().value(QStringLiteral("Version")).toDouble(), 1.0);
    }
}

TEST(SettingsInterfaces, OverviewAndAlertSwitchesOfEachInterface)
{
    UsageBench bench;
    Calendar::setTimeZoneForTesting(QTimeZone::utc());
    QuovanIfaModel& wifi = model().wifi();
    wifi.setMonthDayForCycle(1);
    wifi.calcBillingCycleDates();
    wifi.setCycleQuota(4096 * MB);
    wifi.setCycleAdjustment(5 * MB);
    wifi.setNotifyAlert(0, 50);
    wifi.setNotifyAlert(3, 80); // fired this cycle
    wifi.setNotifyAlert(0, 100);
    model().cell().setCycleQuota(std::nullopt);
    SummaryScene s(bench);
    // Editors this storyboard does not hold get a stand-in.
    const std::shared_ptr<UIStoryboard> sb = s.summary()->storyboard();
    for (const char* scene : {"BillingCycle", "Quota", "AdjustUsage"})
        if (!sb->hasScene(QString::fromLatin1(scene)))
            sb->addScene(QString::fromLatin1(scene), [] { return std::make_shared<StandInEditor>(); });
    ASSERT_NE(openSettings(s), nullptr);

    tapRow(s, 1, QuovanSettingsVC::SectionInterfaces);
    auto* overview = dynamic_cast<QuovanSetDataVC*>(s.top());
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->ifa(), &wifi);
    EXPECT_EQ(overview->title(), QStringLiteral("WiFi Settings"));
    EXPECT_EQ(overview->cycleLabel()->text(), QStringLiteral("10th of 31 days"));
    EXPECT_EQ(overview->quotaLabel()->text(), QStringLiteral("4096 MB"));
    EXPECT_EQ(overview->adjustLabel()->text(), QStringLiteral("5.00 MB"));
    EXPECT_EQ(overview->notifyLabel()->text(), QStringLiteral(" 80%"));

    // The editors receive the overview's interface.
    for (int row : {0, 1, 2}) {
        tapRow(s, row);
        auto* editor = dynamic_cast<QuovanIfaEditing*>(s.top());
        ASSERT_NE(editor, nullptr) << "row " << row;
        EXPECT_EQ(editor->ifa(), &wifi);
        s.tapBack();
    }
    tapRow(s, 3);
    auto* alerts = dynamic_cast<QuovanNotificationsVC*>(s.top());
    ASSERT_NE(alerts, nullptr);
    EXPECT_EQ(alerts->ifa(), &wifi);
    EXPECT_FALSE(alerts->notify50Switch()->isOn());
    EXPECT_TRUE(alerts->notify80Switch()->isOn()) << "a fired level shows as on";
    EXPECT_FALSE(alerts->notify100Switch()->isOn());
    tapView(alerts->notify50Switch());
    tapView(alerts->notify100Switch());
    EXPECT_EQ(wifi.notifyAlert(50), 1);
    EXPECT_EQ(wifi.notifyAlert(100), 1);
    tapView(alerts->notify80Switch());
    EXPECT_EQ(wifi.notifyAlert(80), 0);
    tapView(alerts->notify80Switch());
    EXPECT_EQ(wifi.notifyAlert(80), 1) << "off and on arms a fired level again";
    alerts->switchNotifications(alerts->view()); // another sender: ignored
    EXPECT_EQ(wifi.notifyAlert(80), 1);
    s.tapBack();
    EXPECT_EQ(overview->notifyLabel()->text(), QStringLiteral("50% 80% 100%"));

    s.tapBack();
    tapRow(s, 0, QuovanSettingsVC::SectionInterfaces);
    overview = dynamic_cast<QuovanSetDataVC*>(s.top());
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->ifa(), &model().cell());
    EXPECT_EQ(overview->title(), QStringLiteral("Cellular Settings"));
    EXPECT_EQ(overview->quotaLabel()->text(), QStringLiteral("Unlimited"));
}

TEST(SettingsHistory, TheHistoryRowsOpenTheTablesOnTheRightInterface)
{
    UsageBench bench;
    SummaryScene s(bench);
    ASSERT_NE(openSettings(s), nullptr);
    tapRow(s, 0, QuovanSettingsVC::SectionHistory);
    EXPECT_NE(dynamic_cast<QuovanHistDumpVC*>(s.top()), nullptr);
    s.tapBack();
    for (int row : {2, 1}) {
        tapRow(s, row, QuovanSettingsVC::SectionHistory);
        auto* days = dynamic_cast<QuovanHistDayDumpVC*>(s.top());
        ASSERT_NE(days, nullptr);
        EXPECT_EQ(model().activeIfa(), row == 1 ? &model().cell() : &model().wifi());
        EXPECT_EQ(days->title(), row == 1 ? QStringLiteral("Cellular Days") : QStringLiteral("WiFi Days"));
        s.tapBack();
    }
}

TEST(SettingsScreenshots, EveryScreenInBothIdioms)
{
    for (int idiom : {UIUserInterfaceIdiomPhone, UIUserInterfaceIdiomPad})
    for (bool smallest : {false, true}) {
        const QString suffix = QString::fromLatin1(idiom == UIUserInterfaceIdiomPad ? "_pad" : "_phone") +
                               QString::fromLatin1(smallest ? "_smallest" : "");
        SCOPED_TRACE(suffix.toStdString());
        UsageBench bench;
        model().cell().setCycleQuota(2048 * MB);
        defaults().setInteger(2, QStringLiteral("Display Badge"));
        SummaryScene s(bench, true, idiom);
        if (smallest)
            s.window->setFrame(CGRect(QPointF(0, 0), UIWindow::minimumSizeForIdiom(idiom)));
        QuovanSettingsVC* root = openSettings(s);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->supportedInterfaceOrientations(), idiom == UIUserInterfaceIdiomPad ? 30 : 2);
        const auto shoot = [&](const QString& name) {
            const QImage shot = grabView(s.window.get());
            EXPECT_FALSE(isBlankImage(shot)) << name.toStdString();
            EXPECT_TRUE(labelsFit(s.window.get())) << name.toStdString();
            saveScreenshotIfAsked(shot, name + suffix);
        };
        shoot(QStringLiteral("settings"));
        root->tableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(2, QuovanSettingsVC::SectionHistory),
                                                  UITableViewScrollPositionBottom, false);
        shoot(QStringLiteral("settings_end"));
        struct Screen {
            int row, section;
            const char* name;
        };
        for (const Screen& sc : {Screen{0, 0, "settings_units"}, Screen{1, 0, "settings_badge"},
                                 Screen{0, QuovanSettingsVC::SectionInterfaces, "settings_cellular"}}) {
            tapRow(s, sc.row, sc.section);
            shoot(QString::fromLatin1(sc.name));
            if (dynamic_cast<QuovanSetDataVC*>(s.top())) {
                tapRow(s, 3);
                shoot(QStringLiteral("settings_alerts"));
                s.tapBack();
            }
            s.tapBack();
        }
        // Every setting reset: the badge row reads "Cellular" in the cell laid
        // out for the shorter "WiFi".
        EXPECT_EQ(root->iconBadgeLabel()->text(), QStringLiteral("WiFi"));
        tapRow(s, 0, QuovanSettingsVC::SectionResetSettings);
        ASSERT_NE(visibleSheet(), nullptr);
        visibleSheet()->userTappedButtonAtIndex(0);
        settle();
        EXPECT_EQ(root->iconBadgeLabel()->text(), QStringLiteral("Cellular"));
        root->tableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0), UITableViewScrollPositionTop, false);
        shoot(QStringLiteral("settings_after_reset"));
    }
}

} // namespace
} // namespace quovan
