// The billing-cycle editor: what it shows from stored settings, what each mode
// stores (and removes), custom entries and their errors, cycle dates across
// zones, and the "same for Wi-Fi" question.
#include "platform/foundation/Clock.h"
#include "tests/usage_editors/EditorStage.h"
#include "usage/model/BillingCycle.h"
#include "usage/screens/QuovanBillingCycleVC.h"
#include <gtest/gtest.h>

namespace quovan {
namespace {

QVariantMap settingsWith(std::initializer_list<std::pair<QString, QVariant>> values)
{
    QVariantMap m{{BillCycleKey::Version, 2.0}};
    for (const auto& [k, v] : values)
        m.insert(k, v);
    return m;
}

QString detailOfRow1(QuovanBillingCycleVC* vc)
{
    UITableViewCell* cell = vc->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    return cell ? cell->detailTextLabel()->text() : QString();
}

UIAlertView* onlyAlert()
{
    auto alerts = UIAlertView::visibleAlertViews();
    return alerts.size() == 1 ? alerts[0].get() : nullptr;
}

TEST(BillingCycleEditor, OpensFromStoredSettings)
{
    struct Case {
        QVariantMap settings;
        int mode;
        QString detail;     // row 1 in modes 0 and 1
        int pickerRow;      // -1 when hidden
    };
    const Case cases[] = {
        {settingsWith({{BillCycleKey::MonthDay, 15}, {BillCycleKey::CustomDays, 10}}), 0, QStringLiteral("15th"), 14},
        {settingsWith({}), 1, QStringLiteral("Sunday"), 0},
        {settingsWith({{BillCycleKey::Weekday, 4}}), 1, QStringLiteral("Wednesday"), 3},
        {settingsWith({{BillCycleKey::Weekday, 9}}), 1, QStringLiteral("Sunday"), 0},        // out of range
        {settingsWith({{BillCycleKey::MonthDay, 0}}), 1, QStringLiteral("Sunday"), 0},       // no month day
        {settingsWith({{BillCycleKey::MonthDay, 99}}), 0, QStringLiteral("31st"), 30},      // past the 31st
        {settingsWith({{BillCycleKey::MonthDay, QStringLiteral("x")}}), 1, QStringLiteral("Sunday"), 0}, // wrong type
        {settingsWith({{BillCycleKey::MonthDay, 22}}), 0, QStringLiteral("22nd"), 21},
    };
    for (const Case& c : cases) {
        EditorStage s(c.settings);
        auto vc = s.open<QuovanBillingCycleVC>(QStringLiteral("BillingCycle"), s.cell());
        EXPECT_EQ(vc->billCycle(), c.mode) << c.detail.toStdString();
        EXPECT_EQ(vc->hdrCell()->seg()->selectedSegmentIndex(), c.mode);
        EXPECT_EQ(detailOfRow1(vc.get()), c.detail);
        EXPECT_EQ(vc->dayPicker()->selectedRowInComponent(0), c.pickerRow) << c.detail.toStdString();
        EXPECT_FALSE(vc->dayPicker()->isHidden());
    }
    EditorStage s(settingsWith({{BillCycleKey::CustomDays, 30}}));
    s.cell().updateCycleDates(Calendar::startOfDay(Calendar::localDate(Clock::now()).addDays(-29)));
    auto vc = s.open<QuovanBillingCycleVC>(QStringLiteral("BillingCycle"), s.cell());
    EXPECT_EQ(vc->billCycle(), 2);
    EXPECT_TRUE(vc->dayPicker()->isHidden());
    EXPECT_EQ(vc->daysInCycleField()->text(), QStringLiteral("30"));
    EXPECT_EQ(vc->currentDayField()->text(), QStringLiteral("30")) << "the last day of a 30-day cycle";
    EXPECT_EQ(vc->hdrCell()->instructionLabel()->text(), QStringLiteral("Select the number of days in your Cellular billing cycle"));
}

TEST(BillingCycleEditor, EachModeStoresItsKeysForWifiWithoutAsking)
{
    EditorStage s;
    s.sample(1000, 1000);
    const auto cellMonthDay = s.cell().monthDayForCycle();
    auto vc = s.open<QuovanBillingCycleVC>(QStringLiteral("BillingCycle"), s.wifi());
    vc->hdrCell()->seg()->setSelectedSegmentIndex(1);
    vc->hdrCell()->seg()->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(vc->hdrCell()->instructionLabel()->text(), QStringLiteral("Select the day of the Week to reset your WiFi data."));
    vc->hdrCell()->seg()->setSelectedSegmentIndex(0);
    vc->hdrCell()->seg()->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(vc->hdrCell()->instructionLabel()->text(), QStringLiteral("Select the day of the Month to reset your WiFi data."));
    vc->dayPicker()->userSelectRow(11, 0);
    EXPECT_EQ(detailOfRow1(vc.get()), QStringLiteral("12th"));
    EditorStage::tapSave(vc.get());
    EXPECT_TRUE(UIActionSheet::visibleActionSheets().empty()) << "the Wi-Fi editor never asks";
    EXPECT_EQ(s.wifi().monthDayForCycle(), 12);
    EXPECT_EQ(s.cell().monthDayForCycle(), cellMonthDay) << "the cellular cycle is left alone";
    EXPECT_NE(s.top(), vc.get());
    EXPECT_TRUE(s.wifi().settingsData().contains(BillCycleKey::ResetDate));

    vc = s.open<QuovanBillingCycleVC>(QStringLiteral("BillingCycle"), s.wifi());
    vc->hdrCell()->seg()->setSelectedSegmentIndex(1);
    vc->hdrCell()->seg()->sendActionsForControlEvents(UIControlEventValueChanged);
    vc->dayPicker()->userSelectRow(6, 0);
    EditorStage::tapSave(vc.get());
    EXPECT_EQ(s.wifi().weekdayForCycle(), 7);
    EXPECT_FALSE(s.wifi().settingsData().contains(BillCycleKey::MonthDay)) << "the month day goes";

    vc = s.open<QuovanBillingCycleVC>(QStringLiteral("BillingCycle"), s.wifi());
    vc->hdrCell()->seg()->setSelectedSegmentIndex(2);
    vc->hdrCell()->seg()->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_TRUE(vc->dayPicker()->isHidden());
    vc->daysInCycleField()->setText(QStringLiteral("10"));
    vc->currentDayField()->setText(QStringLiteral("3"));
    EditorStage::tapSave(vc.get());
    EXPECT_EQ(s.wifi().daysForCycle(), 10);
    EXPECT_EQ(s.wifi().customDateForCycle(), Calendar::startOfDay(Calendar::localDate(Clock::now()).addDays(-2)));
    EXPECT_EQ(s.wifi().billingDayIntoCycle(), 3);
}

TEST(BillingCycleEditor, CustomEntriesAreCheckedWithTheirAlerts)
{
    // Both fields are number pads: only digits enter them, typed or pasted.
    using How = EditorStage::How;
    struct Case {
        const char16_t* days;
        const char16_t* current;
        How how;
        const char* message; // nullptr: accepted
        int storedDays;
        int storedDay;
    };
    const Case cases[] = {
        {u"30", u"1", How::Typed, nullptr, 30, 1},
        {u"7.5", u"2", How::Typed, nullptr, 75, 2},  // "7.5" cannot be typed: 75
        {u"1e2", u"3", How::Typed, nullptr, 12, 3},  // nor an exponent
        {u"-5", u"1", How::Typed, nullptr, 5, 1},    // nor a sign
        {u" 40 days", u"1\n6", How::Pasted, nullptr, 40, 16},
        {u"0", u"1", How::Typed, "Please Enter a Value from 1 - 500 days", 0, 0},
        {u"501", u"1", How::Typed, "Please Enter a Value from 1 - 500 days", 0, 0},
        {u"ten", u"1", How::Typed, "Please Enter a Value from 1 - 500 days", 0, 0},
        {u"", u"1", How::Typed, "Please Enter a Value from 1 - 500 days", 0, 0},
        {u"4294967297", u"1", How::Typed, "Please Enter a Value from 1 - 500 days", 0, 0}, // not wrapped to 1
        {u"1e400", u"1", How::Typed, "Please Enter a Value from 1 - 500 days", 0, 0},
        {u"20", u"21", How::Typed, "Please Enter a Value from 1 - 20", 0, 0},
        {u"20", u"\uFF15", How::Typed, "Please Enter a Value from 1 - 20", 0, 0}, // full-width: nothing enters
        {u"20", u"5\n6", How::Pasted, "Please Enter a Value from 1 - 20", 0, 0},
    };
    for (const Case& c : cases) {
        EditorStage s(settingsWith({{BillCycleKey::CustomDays, 12}}));
        auto vc = s.open<QuovanBillingCycleVC>(QStringLiteral("BillingCycle"), s.wifi());
        // The Wi-Fi model has no custom days stored: switch to the custom mode by the control.
        vc->hdrCell()->seg()->setSelectedSegmentIndex(2);
        vc->hdrCell()->seg()->sendActionsForControlEvents(UIControlEventValueChanged);
        const std::string what = QString::fromUtf16(c.days).toStdString() + " / " + QString::fromUtf16(c.current).toStdString();
        EditorStage::retype(vc->daysInCycleField(), QString::fromUtf16(c.days), c.how);
        EditorStage::retype(vc->currentDayField(), QString::fromUtf16(c.current), c.how);
        for (UITextField* f : {vc->daysInCycleField(), vc->currentDayField()})
            for (QChar ch : f->text())
                EXPECT_TRUE(ch >= u'0' && ch <= u'9') << "only digits enter: " << what;
        EditorStage::tapSave(vc.get());
        if (!c.message) {
            EXPECT_EQ(onlyAlert(), nullptr) << what;
            EXPECT_EQ(s.wifi().daysForCycle(), c.storedDays) << what;
            EXPECT_EQ(s.wifi().billingDayIntoCycle(), c.storedDay) << what;
            continue;
        }
        UIAlertView* alert = onlyAlert();
        ASSERT_NE(alert, nullptr) << what;
        EXPECT_EQ(alert->title(), QStringLiteral("Entry Error"));
        EXPECT_EQ(alert->message(), QString::fromLatin1(c.message)) << what;
        EXPECT_EQ(s.wifi().daysForCycle(), std::nullopt) << "nothing stored for " << what;
        EXPECT_EQ(s.top(), vc.get()) << what;
        const bool lengthRefused = QString::fromLatin1(c.message).endsWith(QLatin1String("days"));
        EXPECT_EQ((lengthRefused ? vc->daysInCycleField() : vc->currentDayField())->text(), lengthRefused ? QStringLiteral("30") : QStringLiteral("1"))
            << "the previous value comes back for " << what;
        alert->userTappedButtonAtIndex(alert->cancelButtonIndex());
    }

    // A shorter cycle pulls the current day in.
    EditorStage s;
    auto vc = s.open<QuovanBillingCycleVC>(QStringLiteral("BillingCycle"), s.wifi());
    vc->hdrCell()->seg()->setSelectedSegmentIndex(2);
    vc->hdrCell()->seg()->sendActionsForControlEvents(UIControlEventValueChanged);
    vc->currentDayField()->setText(QStringLiteral("12"));
    ASSERT_TRUE(vc->textFieldShouldEndEditing(vc->currentDayField()));
    vc->daysInCycleField()->setText(QStringLiteral("7"));
    ASSERT_TRUE(vc->textFieldShouldEndEditing(vc->daysInCycleField()));
    EXPECT_EQ(vc->dayIntoCycle(), 7);
    EXPECT_EQ(vc->currentDayField()->text(), QStringLiteral("7"));
}

TEST(BillingCycleEditor, CustomFirstDayIsACalendarDayInEachZone)
{
    struct Case {
        const char* zone;
        QDateTime now;      // a save time shortly after a change of clocks
        int dayIntoCycle;
        QDate firstDay;
    };
    const Case cases[] = {
        {"UTC", QDateTime(QDate(2024, 3, 31), QTime(15, 0), QTimeZone::utc()), 3, QDate(2024, 3, 29)},
        {"Europe/Berlin", QDateTime(QDate(2024, 3, 31), QTime(0, 30), QTimeZone("Europe/Berlin")), 1, QDate(2024, 3, 31)},
        {"Europe/Berlin", QDateTime(QDate(2024, 4, 1), QTime(0, 30), QTimeZone("Europe/Berlin")), 2, QDate(2024, 3, 31)},
        {"Europe/Berlin", QDateTime(QDate(2024, 10, 28), QTime(0, 30), QTimeZone("Europe/Berlin")), 3, QDate(2024, 10, 26)},
        {"America/Santiago", QDateTime(QDate(2024, 9, 9), QTime(0, 30), QTimeZone("America/Santiago")), 2, QDate(2024, 9, 8)},
        {"America/Santiago", QDateTime(QDate(2024, 9, 10), QTime(0, 30), QTimeZone("America/Santiago")), 3, QDate(2024, 9, 8)},
    };
    for (const Case& c : cases) {
        EditorStage s;
        const QTimeZone zone(c.zone);
        Calendar::setTimeZoneForTesting(zone);
        s.bench.setNow(c.now);
        auto vc = s.open<QuovanBillingCycleVC>(QStringLiteral("BillingCycle"), s.wifi());
        vc->hdrCell()->seg()->setSelectedSegmentIndex(2);
        vc->hdrCell()->seg()->sendActionsForControlEvents(UIControlEventValueChanged);
        vc->daysInCycleField()->setText(QStringLiteral("30"));
        vc->currentDayField()->setText(QString::number(c.dayIntoCycle));
        EditorStage::tapSave(vc.get());
        const auto first = s.wifi().customDateForCycle();
        ASSERT_TRUE(first) << c.zone;
        const QDateTime local = first->toTimeZone(zone);
        EXPECT_EQ(local.date(), c.firstDay) << c.zone << " " << c.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(*first, Calendar::startOfDay(c.firstDay)) << "at that day's start in " << c.zone;
        EXPECT_EQ(s.wifi().billingCycleStartDate(), *first) << c.zone;
        Calendar::setTimeZoneForTesting(QTimeZone());
    }
}

TEST(BillingCycleEditor, CellularAsksWhetherWifiTakesTheSameCycle)
{
    for (const bool yes : {true, false}) {
        EditorStage s;
        s.sample(1000, 1000);
        auto vc = s.open<QuovanBillingCycleVC>(QStringLiteral("BillingCycle"), s.cell());
        vc->hdrCell()->seg()->setSelectedSegmentIndex(1);
        vc->hdrCell()->seg()->sendActionsForControlEvents(UIControlEventValueChanged);
        vc->dayPicker()->userSelectRow(2, 0); // Tuesday
        EditorStage::tapSave(vc.get());
        auto sheets = UIActionSheet::visibleActionSheets();
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0]->title(), QStringLiteral("Set WiFi Billing date to same?"));
        EXPECT_EQ(sheets[0]->buttonTitleAtIndex(0), QStringLiteral("Yes"));
        EXPECT_EQ(sheets[0]->buttonTitleAtIndex(1), QStringLiteral("No"));
        EXPECT_EQ(s.cell().weekdayForCycle(), std::nullopt) << "nothing stored before the answer";
        sheets[0]->userTappedButtonAtIndex(yes ? 0 : 1);
        settle();
        EXPECT_EQ(s.cell().weekdayForCycle(), 3);
        EXPECT_EQ(s.wifi().weekdayForCycle(), yes ? std::optional<int>(3) : std::nullopt);
        EXPECT_EQ(s.model().ifaDatesSync(), yes);
        EXPECT_EQ(s.top(), vc.get()) << "the editor stays after either answer";
    }
}

TEST(BillingCycleEditor, DaySuffixes)
{
    const std::pair<int, const char*> cases[] = {{1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {11, "11th"}, {12, "12th"},
                                                 {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {31, "31st"}, {0, "0th"}, {32, "32th"}};
    for (const auto& [day, text] : cases)
        EXPECT_EQ(QuovanBillingCycleVC::stringForDay(day), QString::fromLatin1(text));
}

} // namespace
} // namespace quovan
