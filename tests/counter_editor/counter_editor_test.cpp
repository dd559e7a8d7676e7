// The counter editor and its end-date picker as a user reaches them from the
// summary: the values shown, name, freeze and resume, reset, delete, the end
// date and its alert, what reaches "Counters.plist" (read back by Python's
// plistlib) and what Back drops.
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/NotificationCenter.h"
#include "platform/ui/UIKit.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/PythonPlist.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/SummaryScene.h"
#include "toolkit/ui/VazSwitchTableCell.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/QuovanCounterEditVC.h"
#include "usage/screens/QuovanCounterSelDate.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace quovan {
namespace {

QuovanUsageModel& model() { return QuovanUsageModel::defaultModel(); }
QuovanCounterModel& counters() { return model().counters(); }

int firstCounterRow() { return model().ifaDatesSync() ? 6 : 4; }

void tapBarButton(SummaryScene& s, const QString& text) { ASSERT_TRUE(s.tapBarButton(text)) << text.toStdString(); }

void tapBack(SummaryScene& s) { ASSERT_TRUE(s.tapBack()); }

std::shared_ptr<UIActionSheet> visibleSheet()
{
    auto sheets = UIActionSheet::visibleActionSheets();
    return sheets.empty() ? nullptr : sheets.back();
}

// The summary's add-counter sheet, as a user answers it: 0 cellular, 1 Wi-Fi.
QuovanCounterEditVC* addCounterFromSummary(SummaryScene& s, int choice)
{
    UITableViewCell* header = s.cellAt(firstCounterRow() - 1);
    tapView(header->accessoryView());
    settle();
    auto sheet = visibleSheet();
    if (!sheet)
        return nullptr;
    sheet->userTappedButtonAtIndex(choice);
    settle();
    return dynamic_cast<QuovanCounterEditVC*>(s.top());
}

QuovanCounterEditVC* openCounter(SummaryScene& s, int counter)
{
    s.summary()->viewWillAppear(false);
    tapView(s.cellAt(firstCounterRow() + counter));
    settle();
    return dynamic_cast<QuovanCounterEditVC*>(s.top());
}

// The counters as Python's plistlib reads the file.
QJsonArray countersInFile()
{
    const std::optional<QJsonValue> root = readPlistWithPython(QuovanCounterModel::filePath());
    if (!root)
        return {};
    EXPECT_TRUE(root->isObject()) << root->toString().toStdString();
    return root->toObject().value(QStringLiteral("Counters")).toArray();
}

QJsonObject fileCounter(int i) { return countersInFile().at(i).toObject(); }

// The scheduled counter end alerts (the cycle-reset notifications aside).
std::vector<LocalNotification> endAlerts()
{
    std::vector<LocalNotification> alerts;
    for (const auto& [handle, n] : NotificationCenter::shared().scheduledLocalNotifications())
        if (n.alertBody.contains(QStringLiteral("has reached the time limit")))
            alerts.push_back(n);
    return alerts;
}

bool havePython() { return readPlistWithPython(QStringLiteral("/dev/null")).has_value(); }

// A cellular counter added from the summary at counts 1000 / 0, in kilobytes.
struct CounterBench {
    CounterBench()
    {
        UserDefaults::standard().setInteger(1, QStringLiteral("Display Units"));
        bench.setCounts(1000, 0, 0, 0);
    }
    UsageBench bench;
};

TEST(CounterEditor, ShowsTheTappedCountersNameStateIconAndUsage)
{
    CounterBench b;
    SummaryScene s(b.bench);
    QuovanCounterEditVC* added = addCounterFromSummary(s, 1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->nameField()->text(), QStringLiteral("New WiFi Counter"));
    EXPECT_TRUE(added->iconView()->image() == UIImage::imageNamed(QStringLiteral("WifiIconBlue32.png")));
    s.nav->popViewControllerAnimated(false);
    settle();
    ASSERT_NE(addCounterFromSummary(s, 0), nullptr);
    s.nav->popViewControllerAnimated(false);
    settle();

    b.bench.setCounts(4000, 500, 0, 0);
    QuovanCounterEditVC* e = openCounter(s, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(counters().selectedIndex(), 1);
    EXPECT_EQ(e->nameField()->text(), QStringLiteral("New Cellular Counter"));
    EXPECT_TRUE(e->enabledSwitch()->isOn());
    EXPECT_TRUE(e->iconView()->image() == UIImage::imageNamed(QStringLiteral("CellTowerIconGreen32.png")));
    EXPECT_EQ(e->totalLabel()->text(), QStringLiteral("3.41 KB")); // 3,500 bytes
    EXPECT_EQ(e->inLabel()->text(), QStringLiteral("2.92 KB"));    // 3,000
    EXPECT_EQ(e->outLabel()->text(), QStringLiteral("0.48 KB"));   // 500
    EXPECT_EQ(e->startDateLabel()->text(), DateFormatter(DateStyle::Short, DateStyle::Short).stringFromDate(b.bench.now()));
    EXPECT_EQ(e->endDateLabel()->text(), QStringLiteral("None"));

    // The model's 30-second tick refreshes the editor while it is shown.
    b.bench.setCounts(4000 + 10240, 500, 0, 0);
    model().timerUpdate();
    EXPECT_EQ(e->inLabel()->text(), QStringLiteral("12.92 KB"));
}

TEST(CounterEditor, SavedNamesKeepTheUsageAndReachTheFileAsTyped)
{
    if (!havePython())
        GTEST_SKIP() << "python3 is not available";
    struct Case {
        const char* name;
        std::function<void(QLineEdit*)> type;
        QString stored;
    };
    const QString longName(2000, QLatin1Char('x'));
    const std::vector<Case> cases = {
        {"letters and digits", [](QLineEdit* f) { QTest::keyClicks(f, "Roaming 2024"); }, "Roaming 2024"},
        {"empty", [](QLineEdit*) {}, ""},
        // A name field is no pad: what a number pad refuses enters it.
        {"signs, exponent, separators", [](QLineEdit* f) { typeText(f, QStringLiteral("-1e2,5.5 \uFF11")); }, "-1e2,5.5 \uFF11"},
        {"full-width digits and markup",
         [](QLineEdit* f) { f->insert(QStringLiteral("１２３ <b>%@ & %n</b>")); }, "１２３ <b>%@ & %n</b>"},
        {"pasted lines", [](QLineEdit* f) {
             QApplication::clipboard()->setText(QStringLiteral("Trip\nto\r\nRome\u2028now"));
             f->paste();
         }, "Trip to Rome now"},
        {"very long", [longName](QLineEdit* f) { f->insert(longName); }, longName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CounterBench b;
        SummaryScene s(b.bench);
        QuovanCounterEditVC* e = addCounterFromSummary(s, 0);
        ASSERT_NE(e, nullptr);
        b.bench.setCounts(3000, 0, 0, 0);
        e->viewWillAppear(false);
        e->nameField()->lineEdit()->clear();
        c.type(e->nameField()->lineEdit());
        tapBarButton(s, QStringLiteral("Save"));
        EXPECT_EQ(s.top(), s.summary()) << "Save goes back";
        counters().setSelected(0);
        // A name is one line: pasted line breaks become spaces.
        EXPECT_EQ(counters().getName(), c.stored);
        EXPECT_EQ(counters().usedIn(), 2000u) << "renaming keeps the usage";
        const QJsonObject stored = fileCounter(0);
        EXPECT_EQ(stored.value(QStringLiteral("name")).toString(), c.stored);
        EXPECT_EQ(stored.value(QStringLiteral("in")).toInteger(), 1000);
    }
}

TEST(CounterEditor, FreezingKeepsTheUsageAndResumingCountsOnFromIt)
{
    CounterBench b;
    SummaryScene s(b.bench);
    ASSERT_NE(addCounterFromSummary(s, 0), nullptr);
    tapBarButton(s, QStringLiteral("Save"));
    b.bench.setCounts(3000, 0, 0, 0);

    QuovanCounterEditVC* e = openCounter(s, 0);
    ASSERT_NE(e, nullptr);
    tapView(e->enabledSwitch());
    EXPECT_FALSE(e->enabledSwitch()->isOn());
    tapBarButton(s, QStringLiteral("Save"));
    counters().setSelected(0);
    EXPECT_TRUE(counters().getDisabled());
    if (havePython()) {
        EXPECT_TRUE(fileCounter(0).value(QStringLiteral("disabled")).toBool());
    }

    b.bench.setCounts(9000, 0, 0, 0); // traffic while frozen does not count
    e = openCounter(s, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->enabledSwitch()->isOn());
    EXPECT_EQ(e->inLabel()->text(), QStringLiteral("1.95 KB")); // 2,000
    tapView(e->enabledSwitch());
    tapBarButton(s, QStringLiteral("Save"));
    b.bench.setCounts(9000 + 1024, 0, 0, 0);
    model().update();
    counters().setSelected(0);
    EXPECT_FALSE(counters().getDisabled());
    EXPECT_EQ(counters().usedIn(), 2000u + 1024u);
}

TEST(CounterEditor, ResetShowsZeroAtOnceAndIsWrittenAtOnce)
{
    if (!havePython())
        GTEST_SKIP() << "python3 is not available";
    CounterBench b;
    SummaryScene s(b.bench);
    ASSERT_NE(addCounterFromSummary(s, 0), nullptr);
    tapBarButton(s, QStringLiteral("Save"));
    b.bench.setCounts(5000, 0, 0, 0);
    QuovanCounterEditVC* e = openCounter(s, 0);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->inLabel()->text(), QStringLiteral("3.90 KB"));

    // The reset row asks first; Cancel changes nothing.
    tapView(visibleCell(e->tableView(), 1, 1));
    settle();
    auto sheet = visibleSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), QStringLiteral("Reset Counter"));
    sheet->userTappedButtonAtIndex(sheet->cancelButtonIndex());
    settle();
    EXPECT_EQ(e->inLabel()->text(), QStringLiteral("3.90 KB"));
    tapView(visibleCell(e->tableView(), 1, 1));
    settle();
    visibleSheet()->userTappedButtonAtIndex(0);
    settle();
    EXPECT_EQ(e->inLabel()->text(), QStringLiteral("0.00 KB"));

    tapBack(s);
    EXPECT_EQ(s.top(), s.summary());
    counters().setSelected(0);
    EXPECT_EQ(counters().usedIn(), 0u);
    EXPECT_EQ(fileCounter(0).value(QStringLiteral("in")).toInteger(), 5000) << "written by the reset";
}

TEST(CounterEditor, BackDropsTheEditsAndDeleteRemovesTheCounterWithItsAlert)
{
    CounterBench b;
    SummaryScene s(b.bench);
    ASSERT_NE(addCounterFromSummary(s, 0), nullptr);
    tapBarButton(s, QStringLiteral("Save"));
    ASSERT_NE(addCounterFromSummary(s, 1), nullptr);
    tapBarButton(s, QStringLiteral("Save"));
    // The first counter has an end date with a pending alert.
    counters().setSelected(0);
    counters().setEndDate(b.bench.now().addDays(3));
    counters().setAlertOnEndDate(true);
    counters().saveData();
    ASSERT_EQ(endAlerts().size(), 1u);

    QuovanCounterEditVC* e = openCounter(s, 0);
    ASSERT_NE(e, nullptr);
    e->nameField()->setText(QStringLiteral("Not kept"));
    tapView(e->enabledSwitch());
    tapBack(s);
    counters().setSelected(0);
    EXPECT_EQ(counters().getName(), QStringLiteral("New Cellular Counter"));
    EXPECT_FALSE(counters().getDisabled());

    e = openCounter(s, 0);
    ASSERT_NE(e, nullptr);
    tapView(visibleCell(e->tableView(), 0, 2));
    settle();
    auto sheet = visibleSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), QStringLiteral("Delete Counter"));
    sheet->userTappedButtonAtIndex(0);
    settle();
    EXPECT_EQ(s.top(), s.summary());
    ASSERT_EQ(counters().count(), 1);
    counters().setSelected(0);
    EXPECT_EQ(counters().getName(), QStringLiteral("New WiFi Counter"));
    EXPECT_TRUE(endAlerts().empty()) << "its end alert goes with it";
    if (havePython()) {
        const QJsonArray inFile = countersInFile();
        ASSERT_EQ(inFile.size(), 1);
        EXPECT_EQ(inFile.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("New WiFi Counter"));
    }
}

TEST(CounterEndDate, PickingSavingTurningTheAlertOffAndClearing)
{
    CounterBench b;
    SummaryScene s(b.bench);
    QuovanCounterEditVC* e = addCounterFromSummary(s, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->alertOnEndDate());

    // Opening the picker without a date wants the alert and shows now, no earlier.
    tapView(visibleCell(e->tableView(), 2, 0));
    settle();
    auto* picker = dynamic_cast<QuovanCounterSelDate*>(s.top());
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(e->alertOnEndDate());
    EXPECT_FALSE(e->endDate().has_value()) << "only moving the wheel sets a date";
    EXPECT_EQ(picker->datePicker()->date().toSecsSinceEpoch(), b.bench.now().toSecsSinceEpoch());
    EXPECT_EQ(picker->datePicker()->minimumDate(), b.bench.now());
    EXPECT_EQ(model().activeView(), nullptr);
    EXPECT_EQ(visibleCell(picker->table(), 1)->detailTextLabel()->text(), QStringLiteral("None"));
    auto* alertCell = dynamic_cast<VazSwitchTableCell*>(visibleCell(picker->table(), 2));
    ASSERT_NE(alertCell, nullptr);
    EXPECT_TRUE(alertCell->valSwitch->isOn());

    // A date before the opening is not offered.
    picker->datePicker()->editor()->setDateTime(b.bench.now().addDays(-2));
    EXPECT_GE(picker->datePicker()->date(), b.bench.now());
    const QDateTime end = b.bench.now().addDays(2);
    picker->datePicker()->editor()->setDateTime(end);
    settle();
    ASSERT_TRUE(e->endDate().has_value());
    EXPECT_EQ(e->endDate()->toSecsSinceEpoch(), end.toSecsSinceEpoch());
    const DateFormatter dates(DateStyle::Short, DateStyle::Short);
    EXPECT_EQ(visibleCell(picker->table(), 1)->detailTextLabel()->text(), dates.stringFromDate(*e->endDate()));

    tapBack(s);
    EXPECT_EQ(s.top(), e);
    EXPECT_EQ(e->endDateLabel()->text(), dates.stringFromDate(*e->endDate())) << "picked, not saved yet";
    counters().setSelected(0);
    EXPECT_FALSE(counters().getEndDate().has_value());
    tapBarButton(s, QStringLiteral("Save"));
    counters().setSelected(0);
    ASSERT_TRUE(counters().getEndDate().has_value());
    EXPECT_TRUE(counters().getAlertOnEndDate().has_value());
    ASSERT_EQ(endAlerts().size(), 1u);
    EXPECT_EQ(endAlerts()[0].fireDate.toSecsSinceEpoch(),
              end.toSecsSinceEpoch());

    // The alert switched off and saved: the pending alert and its handle go.
    e = openCounter(s, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->alertOnEndDate());
    tapView(visibleCell(e->tableView(), 2, 0));
    settle();
    picker = dynamic_cast<QuovanCounterSelDate*>(s.top());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->datePicker()->date().toSecsSinceEpoch(), end.toSecsSinceEpoch());
    alertCell = dynamic_cast<VazSwitchTableCell*>(visibleCell(picker->table(), 2));
    tapView(alertCell->valSwitch);
    EXPECT_FALSE(e->alertOnEndDate());
    tapBack(s);
    tapBarButton(s, QStringLiteral("Save"));
    counters().setSelected(0);
    EXPECT_TRUE(counters().getEndDate().has_value());
    EXPECT_FALSE(counters().getAlertOnEndDate().has_value());
    EXPECT_TRUE(endAlerts().empty());
    if (havePython()) {
        EXPECT_FALSE(fileCounter(0).contains(QStringLiteral("alert_on_end")));
        EXPECT_TRUE(fileCounter(0).contains(QStringLiteral("end_date")));
    }

    // "Clear End Date" shows None; saving removes the end date.
    e = openCounter(s, 0);
    tapView(visibleCell(e->tableView(), 2, 0));
    settle();
    picker = dynamic_cast<QuovanCounterSelDate*>(s.top());
    ASSERT_NE(picker, nullptr);
    tapView(visibleCell(picker->table(), 0, 1));
    settle();
    EXPECT_FALSE(e->endDate().has_value());
    EXPECT_EQ(visibleCell(picker->table(), 1)->detailTextLabel()->text(), QStringLiteral("None"));
    tapBack(s);
    EXPECT_EQ(e->endDateLabel()->text(), QStringLiteral("None"));
    tapBarButton(s, QStringLiteral("Save"));
    counters().setSelected(0);
    EXPECT_FALSE(counters().getEndDate().has_value());
    if (havePython()) {
        EXPECT_FALSE(fileCounter(0).contains(QStringLiteral("end_date")));
    }
}

TEST(CounterEditor, ACounterAddedAndSavedIsThereAfterARestart)
{
    CounterBench b;
    {
        SummaryScene s(b.bench);
        QuovanCounterEditVC* e = addCounterFromSummary(s, 1);
        ASSERT_NE(e, nullptr);
        e->nameField()->setText(QStringLiteral("Hotel"));
        tapBarButton(s, QStringLiteral("Save"));
    }
    UsageBench::restartProgram();
    SummaryScene s(b.bench);
    ASSERT_EQ(counters().count(), 1);
    counters().setSelected(0);
    EXPECT_EQ(counters().getName(), QStringLiteral("Hotel"));
    EXPECT_EQ(counters().getInterfaceType(), 2);
    QuovanCounterEditVC* e = openCounter(s, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->nameField()->text(), QStringLiteral("Hotel"));
}

TEST(CounterEditorScreenshots, EditorAndPickerInBothIdioms)
{
    for (int idiom : {UIUserInterfaceIdiomPhone, UIUserInterfaceIdiomPad})
    for (bool smallest : {false, true}) {
        const QString suffix = QString::fromLatin1(idiom == UIUserInterfaceIdiomPad ? "_pad" : "_phone") +
                               QString::fromLatin1(smallest ? "_smallest" : "");
        SCOPED_TRACE(suffix.toStdString());
        CounterBench b;
        SummaryScene s(b.bench, true, idiom);
        if (smallest)
            s.window->setFrame(CGRect(QPointF(0, 0), UIWindow::minimumSizeForIdiom(idiom)));
        QuovanCounterEditVC* e = addCounterFromSummary(s, 0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->supportedInterfaceOrientations(), idiom == UIUserInterfaceIdiomPad ? 30 : 2);
        b.bench.setCounts(1000 + 123456789, 98765, 0, 0);
        e->viewWillAppear(false);
        QImage shot = grabView(s.window.get());
        EXPECT_FALSE(isBlankImage(shot));
        EXPECT_TRUE(labelsFit(s.window.get()));
        saveScreenshotIfAsked(shot, QStringLiteral("counter_editor") + suffix);

        tapView(visibleCell(e->tableView(), 2, 0));
        settle();
        auto* picker = dynamic_cast<QuovanCounterSelDate*>(s.top());
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->supportedInterfaceOrientations(), idiom == UIUserInterfaceIdiomPad ? 30 : 2);
        shot = grabView(s.window.get());
        EXPECT_FALSE(isBlankImage(shot));
        EXPECT_TRUE(labelsFit(s.window.get()));
        saveScreenshotIfAsked(shot, QStringLiteral("counter_end_date") + suffix);

        // A date chosen in place of "None": the row shows it whole, and so
        // does the editor's row once back there.
        picker->datePicker()->editor()->setDateTime(picker->datePicker()->date().addDays(7));
        settle();
        shot = grabView(s.window.get());
        EXPECT_TRUE(labelsFit(s.window.get()));
        saveScreenshotIfAsked(shot, QStringLiteral("counter_end_date_chosen") + suffix);
        tapBack(s);
        settle();
        ASSERT_EQ(s.top(), e);
        shot = grabView(s.window.get());
        EXPECT_TRUE(labelsFit(s.window.get()));
        saveScreenshotIfAsked(shot, QStringLiteral("counter_editor_end_date_chosen") + suffix);
    }
}

} // namespace
} // namespace quovan
