// The quota, adjustment and billing-cycle editors and their action sheets
// drawn in both idioms: not blank, and no text clipped or running into another.
#include "platform/foundation/Clock.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/usage_editors/EditorStage.h"
#include "usage/model/BillingCycle.h"
#include "usage/screens/QuovanAdjustVC.h"
#include "usage/screens/QuovanBillingCycleVC.h"
#include "usage/screens/QuovanQuotaVC.h"
#include <functional>
#include <gtest/gtest.h>

namespace quovan {
namespace {

constexpr ByteCount MB = 1048576;

struct Screen {
    const char* name;
    QVariantMap settings; // the cellular interface's stored settings
    std::function<void(EditorStage&)> open; // pushes the editor and brings it to the state shot
};

QuovanBillingCycleVC* openCycle(EditorStage& s) { return s.open<QuovanBillingCycleVC>(QStringLiteral("BillingCycle"), s.cell()).get(); }

// A custom cycle whose tenth day is today.
QuovanBillingCycleVC* openCustomCycle(EditorStage& s)
{
    s.cell().updateCycleDates(Calendar::startOfDay(Calendar::localDate(Clock::now()).addDays(-9)));
    return openCycle(s);
}

// Two picks in the day picker, as a user makes them.
void chooseDays(EditorStage& s, int first, int then)
{
    UIPickerView* picker = openCycle(s)->dayPicker();
    picker->userSelectRow(first, 0);
    settle();
    picker->userSelectRow(then, 0);
}

TEST(EditorScreenshots, EveryEditorAndCycleModeInBothIdioms)
{
    const QVariantMap base{{BillCycleKey::Version, 2.0}, {BillCycleKey::Quota, qlonglong(2048 * MB)}};
    const auto with = [&](const QString& key, const QVariant& value) {
        QVariantMap m = base;
        m.insert(key, value);
        return m;
    };
    const Screen screens[] = {
        {"quota", base, [](EditorStage& s) { s.open<QuovanQuotaVC>(QStringLiteral("Quota"), s.cell()); }},
        {"quota_typed", base,
         [](EditorStage& s) {
             auto vc = s.open<QuovanQuotaVC>(QStringLiteral("Quota"), s.cell());
             vc->quotaField()->becomeFirstResponder();
             vc->quotaField()->setText(QStringLiteral("123456789"));
         }},
        {"adjust", base, [](EditorStage& s) { s.open<QuovanAdjustVC>(QStringLiteral("AdjustUsage"), s.cell()); }},
        {"adjust_reset_sheet", base,
         [](EditorStage& s) { tapView(s.open<QuovanAdjustVC>(QStringLiteral("AdjustUsage"), s.cell())->resetButton()); }},
        {"cycle_month_day", with(BillCycleKey::MonthDay, 22), [](EditorStage& s) { openCycle(s); }},
        {"cycle_weekday", with(BillCycleKey::Weekday, 4), [](EditorStage& s) { openCycle(s); }},
        // A day chosen in the picker, after a shorter one was shown.
        {"cycle_month_day_chosen", with(BillCycleKey::MonthDay, 1), [](EditorStage& s) { chooseDays(s, 14, 19); }},
        {"cycle_weekday_chosen", with(BillCycleKey::Weekday, 2), [](EditorStage& s) { chooseDays(s, 0, 3); }},
        {"cycle_custom", with(BillCycleKey::CustomDays, 30), [](EditorStage& s) { openCustomCycle(s); }},
        {"cycle_custom_editing", with(BillCycleKey::CustomDays, 365),
         [](EditorStage& s) {
             QuovanBillingCycleVC* vc = openCustomCycle(s);
             vc->currentDayField()->becomeFirstResponder();
             vc->currentDayField()->setText(QStringLiteral("364"));
         }},
        {"cycle_wifi_question", with(BillCycleKey::MonthDay, 22),
         [](EditorStage& s) { EditorStage::tapSave(openCycle(s)); }},
    };
    for (int idiom : {int(UIUserInterfaceIdiomPhone), int(UIUserInterfaceIdiomPad)})
    for (bool smallest : {false, true}) {
        const QString suffix = QString::fromLatin1(idiom == UIUserInterfaceIdiomPad ? "_pad" : "_phone") +
                               QString::fromLatin1(smallest ? "_smallest" : "");
        for (const Screen& sc : screens) {
            const QString name = QString::fromLatin1(sc.name) + suffix;
            SCOPED_TRACE(name.toStdString());
            EditorStage s(sc.settings, idiom);
            if (smallest)
                s.window->setFrame(CGRect(QPointF(0, 0), UIWindow::minimumSizeForIdiom(idiom)));
            s.sample(300 * MB, 20 * MB);
            sc.open(s);
            settle();
            const bool sheetWanted = QString::fromLatin1(sc.name).contains(QStringLiteral("sheet")) ||
                                     QString::fromLatin1(sc.name).contains(QStringLiteral("question"));
            EXPECT_EQ(UIActionSheet::visibleActionSheets().size(), sheetWanted ? 1u : 0u);
            const QImage shot = grabView(s.window.get());
            EXPECT_FALSE(isBlankImage(shot));
            EXPECT_GT(distinctColours(shot), 8);
            EXPECT_TRUE(labelsFit(s.window.get()));
            saveScreenshotIfAsked(shot, QStringLiteral("editor_") + name);
        }
    }
}

} // namespace
} // namespace quovan
