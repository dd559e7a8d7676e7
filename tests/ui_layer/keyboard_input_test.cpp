// The keyboard and the touchpad: alerts and sheets take every key while shown,
// and the picker answers accumulated wheel turns, arrows and pages.
#include "platform/ui/UIKit.h"
#include "tests/support/ScreenTest.h"
#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace quovan {
namespace {

using Lines = std::vector<std::string>;

struct Recorder : UIAlertViewDelegate, UIActionSheetDelegate {
    Lines log;
    void alertViewClickedButtonAtIndex(UIAlertView* a, int i) override { log.push_back(a->title().toStdString() + " " + std::to_string(i)); }
    void actionSheetClickedButtonAtIndex(UIActionSheet*, int i) override { log.push_back("sheet " + std::to_string(i)); }
};

// A window with a text field in editing, as an editor screen has it.
struct Stage {
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    UIWindow window{CGRect(0, 0, 390, 844)};
    UITextField* field = new UITextField(CGRect(20, 100, 200, 31));
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    Stage()
    {
        UIApplication::sharedApplication()->resetForTesting();
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        root->view()->addSubview(field);
        settle();
        field->becomeFirstResponder();
        settle();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("12"));
    }
    ~Stage()
    {
        dismissShownAlertsAndSheets();
        settle();
    }
    std::shared_ptr<UIAlertView> alert(const QString& title, const QString& cancel, const QStringList& others)
    {
        auto a = UIAlertView::make(title, QString(), recorder, cancel, others);
        a->show();
        return a;
    }
    // Where a user's key goes: the focus widget.
    static void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(key), mods);
    }
};

TEST(AlertKeys, AClickedFieldGetsWhatIsTyped)
{
    // The field beneath an alert must have the keyboard to begin with.
    UIApplication::sharedApplication()->resetForTesting();
    auto root = std::make_shared<UIViewController>();
    UIWindow window{CGRect(0, 0, 390, 844)};
    window.setRootViewController(root);
    auto* first = new UITextField(CGRect(20, 100, 200, 31));
    auto* second = new UITextField(CGRect(20, 200, 200, 31));
    root->view()->addSubview(first);
    root->view()->addSubview(second);
    window.makeKeyAndVisible();
    settle();
    QTest::mouseClick(second->lineEdit(), Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xy"));
    EXPECT_EQ(second->text(), QStringLiteral("xy"));
    EXPECT_TRUE(second->isFirstResponder());
    first->becomeFirstResponder();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("z"));
    EXPECT_EQ(first->text(), QStringLiteral("z"));
}

TEST(AlertKeys, TypingDoesNotReachTheFieldBeneathAndReturnPressesTheBoldButton)
{
    Stage s;
    ASSERT_EQ(s.field->text(), QStringLiteral("12"));
    auto a = s.alert(QStringLiteral("Reset"), QStringLiteral("Cancel"), {QStringLiteral("Reset")});
    // At the focus widget and straight at the field's editor.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
    QTest::keyClicks(s.field->lineEdit(), QStringLiteral("cd"));
    QTest::keyClick(s.field->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(s.field->text(), QStringLiteral("12"));
    EXPECT_TRUE(s.recorder->log.empty());
    EXPECT_TRUE(s.field->isFirstResponder()) << "an alert leaves the field in editing";

    // The bold button is the cancel one: Return never resets.
    Stage::press(Qt::Key_Return);
    EXPECT_EQ(s.recorder->log, Lines{"Reset 0"});
    EXPECT_FALSE(a->isVisible());
    settle();
    EXPECT_TRUE(s.field->lineEdit()->hasFocus());
    Stage::press(Qt::Key_5);
    EXPECT_EQ(s.field->text(), QStringLiteral("125")) << "keys flow to the field again";

    // Escape presses cancel; Enter on the keypad is Return; the other
    // button takes Tab then Space.
    s.alert(QStringLiteral("Second"), QStringLiteral("Cancel"), {QStringLiteral("OK")});
    Stage::press(Qt::Key_Escape);
    s.alert(QStringLiteral("Third"), QStringLiteral("Cancel"), {QStringLiteral("OK")});
    Stage::press(Qt::Key_Enter, Qt::KeypadModifier);
    auto fourth = s.alert(QStringLiteral("Fourth"), QStringLiteral("Cancel"), {QStringLiteral("OK")});
    QWidget* ok = static_cast<UIAlertOverlay*>(fourth->overlayView())->buttonWithTitle(QStringLiteral("OK"));
    while (QApplication::focusWidget() != ok)
        Stage::press(Qt::Key_Tab);
    Stage::press(Qt::Key_Space);
    EXPECT_EQ(s.recorder->log, (Lines{"Reset 0", "Second 0", "Third 0", "Fourth 1"}));
    EXPECT_TRUE(UIAlertView::visibleAlertViews().empty());
}

TEST(AlertKeys, DefaultAndCancelButtonsOfAlertsAndSheets)
{
    struct Case {
        const char* name;
        bool sheet;
        QString cancel, destructive;
        QStringList others;
        int key;
        std::string expected; // "" : nothing pressed, still shown
    };
    const QString cancel = QStringLiteral("Cancel"), none;
    const QStringList one{QStringLiteral("OK")}, two{QStringLiteral("A"), QStringLiteral("B")};
    const std::vector<Case> cases = {
        {"cancel-only alert, Return", false, cancel, none, {}, Qt::Key_Return, "T 0"},
        {"cancel-only alert, Escape", false, cancel, none, {}, Qt::Key_Escape, "T 0"},
        {"one-button alert, Return", false, none, none, one, Qt::Key_Return, "T 0"},
        {"one-button alert, Escape", false, none, none, one, Qt::Key_Escape, "T 0"},
        // Return presses the bold button, the cancel one ("OK" of "Server Too Busy").
        {"cancel and other, Return", false, cancel, none, one, Qt::Key_Return, "T 0"},
        {"two others, none bold, Return does nothing", false, none, none, two, Qt::Key_Return, ""},
        {"two others, Escape does nothing", false, none, none, two, Qt::Key_Escape, ""},
        {"three buttons, Return cancels", false, cancel, none, two, Qt::Key_Return, "T 0"},
        {"three buttons, Escape cancels", false, cancel, none, two, Qt::Key_Escape, "T 0"},
        {"sheet with one choice, Return", true, cancel, none, one, Qt::Key_Return, "sheet 0"},
        {"sheet with one choice, Escape", true, cancel, none, one, Qt::Key_Escape, "sheet 1"},
        {"sheet, Return never destroys", true, cancel, QStringLiteral("Reset Usage to Zero"), {}, Qt::Key_Return, ""},
        {"sheet with a destructive one, Escape", true, cancel, QStringLiteral("Reset Usage to Zero"), {}, Qt::Key_Escape, "sheet 1"},
        {"sheet with two choices, Return", true, cancel, none, two, Qt::Key_Return, ""},
        {"sheet without cancel, Escape", true, none, none, two, Qt::Key_Escape, "sheet -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        std::shared_ptr<UIAlertView> alert;
        std::shared_ptr<UIActionSheet> sheet;
        if (c.sheet) {
            sheet = UIActionSheet::make(QString(), s.recorder, c.cancel, c.destructive, c.others);
            sheet->showInView(s.root->view());
        } else {
            alert = s.alert(QStringLiteral("T"), c.cancel, c.others);
        }
        Stage::press(c.key);
        EXPECT_EQ(s.recorder->log, c.expected.empty() ? Lines{} : Lines{c.expected});
        EXPECT_EQ(c.sheet ? sheet->isVisible() : alert->isVisible(), c.expected.empty());
        EXPECT_EQ(s.field->text(), QStringLiteral("12"));
    }
}

TEST(AlertKeys, TabStaysAmongTheButtonsAndFocusComesBackAfter)
{
    Stage s;
    auto a = s.alert(QStringLiteral("T"), QStringLiteral("Cancel"), {QStringLiteral("A"), QStringLiteral("B")});
    auto* overlay = static_cast<UIAlertOverlay*>(a->overlayView());
    std::vector<QWidget*> seen;
    for (int i = 0; i < 6; ++i) {
        Stage::press(Qt::Key_Tab);
        QWidget* f = QApplication::focusWidget();
        ASSERT_TRUE(f && overlay->isAncestorOf(f)) << "Tab " << i << " left the card";
        seen.push_back(f);
    }
    EXPECT_EQ(seen[0], seen[3]) << "three buttons, then round again";
    EXPECT_NE(seen[0], seen[1]);
    saveScreenshotIfAsked(grabView(&s.window), QStringLiteral("alert_button_focused"));
    Stage::press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), seen[4]);
    // Space presses the focused button.
    EXPECT_EQ(QApplication::focusWidget(), overlay->buttonWithTitle(QStringLiteral("B")));
    Stage::press(Qt::Key_Space);
    EXPECT_EQ(s.recorder->log, Lines{"T 2"});
    settle();
    EXPECT_TRUE(s.field->lineEdit()->hasFocus()) << "the field gets the keyboard back";

    // Space presses the focused one as well.
    a = s.alert(QStringLiteral("U"), QStringLiteral("Cancel"), {QStringLiteral("OK")});
    Stage::press(Qt::Key_Space);
    EXPECT_TRUE(a->isVisible()) << "Space with no button focused presses nothing";
    Stage::press(Qt::Key_Tab);
    Stage::press(Qt::Key_Space);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(s.recorder->log.size(), 2u);
}

TEST(AlertKeys, ASecondAlertWaitsForTheFirstAndTheShownOneGetsTheKeys)
{
    Stage s;
    auto first = s.alert(QStringLiteral("First"), QStringLiteral("OK"), {QStringLiteral("Select Server")});
    Stage::press(Qt::Key_Tab); // the keyboard inside the first one when the second is asked for
    auto second = s.alert(QStringLiteral("Second"), QStringLiteral("Cancel"), {QStringLiteral("OK")});
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_TRUE(second->isWaiting());
    EXPECT_EQ(second->overlayView(), nullptr) << "nothing drawn over the first";
    ASSERT_EQ(UIAlertView::visibleAlertViews().size(), 1u);

    // Held down: the first press answers the first alert, the repeats reach
    // nothing, not even the second one that came up meanwhile.
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(s.recorder->log, Lines{"First 0"});
    ASSERT_TRUE(second->isVisible());
    {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendEvent(QApplication::focusWidget(), &repeat);
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QCoreApplication::sendEvent(QApplication::focusWidget(), &space);
    }
    EXPECT_EQ(s.recorder->log, Lines{"First 0"}) << "a repeat presses nothing";
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);

    // The keyboard is the second one's: Escape sent at the first one's
    // (gone) view or at the field goes to it.
    QTest::keyClick(s.field->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(s.recorder->log, (Lines{"First 0", "Second 0"}));
    settle();
    EXPECT_TRUE(s.field->lineEdit()->hasFocus());
    Stage::press(Qt::Key_7);
    EXPECT_EQ(s.field->text(), QStringLiteral("127"));

    // A waiting one dismissed by code leaves the line; a sheet waits its turn too.
    auto lower = s.alert(QStringLiteral("Lower"), QStringLiteral("Cancel"), {});
    auto dropped = s.alert(QStringLiteral("Dropped"), QStringLiteral("Cancel"), {});
    auto sheet = UIActionSheet::make(QString(), s.recorder, QStringLiteral("Cancel"), QString(), {QStringLiteral("A")});
    sheet->showInView(s.root->view());
    EXPECT_TRUE(sheet->isWaiting());
    dropped->dismissWithClickedButtonIndex(0, false);
    EXPECT_FALSE(dropped->isWaiting());
    Stage::press(Qt::Key_Return);
    EXPECT_FALSE(dropped->isVisible());
    ASSERT_TRUE(sheet->isVisible());
    Stage::press(Qt::Key_Escape);
    EXPECT_EQ(s.recorder->log, (Lines{"First 0", "Second 0", "Lower 0", "sheet 1"}));
    EXPECT_TRUE(UIAlertView::visibleAlertViews().empty());
    EXPECT_TRUE(UIActionSheet::visibleActionSheets().empty());
}

TEST(AlertKeys, AnAlertInAWindowOfItsOwnTakesTheKeyboardToo)
{
    UIApplication::sharedApplication()->resetForTesting();
    QWidget other;
    auto* edit = new QLineEdit(&other);
    other.resize(300, 100);
    other.show();
    other.activateWindow();
    edit->setFocus();
    settle();
    ASSERT_EQ(UIApplication::sharedApplication()->keyWindow(), nullptr);
    auto recorder = std::make_shared<Recorder>();
    auto a = UIAlertView::make(QStringLiteral("T"), QString(), recorder, QStringLiteral("Cancel"), {QStringLiteral("OK")});
    a->show();
    ASSERT_TRUE(a->overlayView()->isWindow());
    QTest::keyClicks(edit, QStringLiteral("xy"));
    EXPECT_EQ(edit->text(), QString());
    {
        // A window opened later comes above it: not shut out.
        QLineEdit later;
        later.show();
        QTest::keyClicks(&later, QStringLiteral("ok"));
        EXPECT_EQ(later.text(), QStringLiteral("ok"));
    }
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(recorder->log, Lines{"T 0"});
    settle();
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClicks(edit, QStringLiteral("z"));
    EXPECT_EQ(edit->text(), QStringLiteral("z"));
}

// A picker of days as the billing-cycle editor has it, recording each choice.
struct Days : UIPickerViewDataSource, UIPickerViewDelegate {
    int components = 1;
    std::vector<std::pair<int, int>> chosen; // (row, component)
    int numberOfComponentsInPickerView(UIPickerView*) override { return components; }
    int numberOfRowsInComponent(UIPickerView*, int) override { return 31; }
    QString titleForRow(UIPickerView*, int row, int) override { return QString::number(row + 1); }
    void didSelectRow(UIPickerView*, int row, int component) override { chosen.emplace_back(row, component); }
};

struct PickerStage {
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    UIWindow window{CGRect(0, 0, 390, 844)};
    Days days;
    UITextField* before = new UITextField(CGRect(20, 40, 200, 31));
    UIPickerView* picker = new UIPickerView(CGRect(0, 300, 390, 216)); // 6 rows of 32 in view
    explicit PickerStage(int components = 1)
    {
        UIApplication::sharedApplication()->resetForTesting();
        days.components = components;
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        root->view()->addSubview(before);
        root->view()->addSubview(picker);
        picker->setDataSource(&days);
        picker->setDelegate(&days);
        settle();
    }
};

struct Input {
    enum Kind { Angle, Pixel, Key } kind;
    int value;
};

void send(UIPickerView* picker, const Input& in)
{
    if (in.kind == Input::Key) {
        QTest::keyClick(picker, Qt::Key(in.value));
        return;
    }
    const QPointF at(picker->width() / 2, picker->height() / 2);
    // A touchpad gives both; its pixels count.
    const QPoint pixel = in.kind == Input::Pixel ? QPoint(0, in.value) : QPoint();
    const QPoint angle(0, in.kind == Input::Pixel ? in.value * 3 : in.value);
    QWheelEvent wheel(at, picker->mapToGlobal(at), pixel, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(picker, &wheel);
}

TEST(PickerInput, WheelTurnsTouchpadAndKeysMoveTheSelection)
{
    struct Case {
        const char* name;
        int from;
        std::vector<Input> inputs;
        int to;
        size_t changes;
    };
    const Input notchDown{Input::Angle, -120}, notchUp{Input::Angle, 120};
    const std::vector<Case> cases = {
        {"a notch down", 5, {notchDown}, 6, 1},
        {"a notch up", 5, {notchUp}, 4, 1},
        {"three notches at once", 5, {{Input::Angle, -360}}, 8, 1},
        {"eight small steps make one row", 5, std::vector<Input>(8, Input{Input::Angle, -15}), 6, 1},
        {"seven do not", 5, std::vector<Input>(7, Input{Input::Angle, -15}), 5, 0},
        {"a turn back starts over", 5, {{Input::Angle, 60}, {Input::Angle, -60}, {Input::Angle, -60}}, 6, 1},
        {"pixels add up by row height", 5, {{Input::Pixel, -10}, {Input::Pixel, -10}, {Input::Pixel, -10}, {Input::Pixel, -10}, {Input::Pixel, -24}}, 7, 2},
        {"pixels turned back start over", 5, {{Input::Pixel, -30}, {Input::Pixel, 30}}, 5, 0},
        {"a notch up at the top", 0, {notchUp}, 0, 0},
        {"a notch down at the bottom", 30, {notchDown}, 30, 0},
        {"Down and Up", 5, {{Input::Key, Qt::Key_Down}, {Input::Key, Qt::Key_Down}, {Input::Key, Qt::Key_Up}}, 6, 3},
        {"Up at the top", 0, {{Input::Key, Qt::Key_Up}}, 0, 0},
        {"Down at the bottom", 30, {{Input::Key, Qt::Key_Down}}, 30, 0},
        {"Page Down is a view of rows", 5, {{Input::Key, Qt::Key_PageDown}}, 11, 1},
        {"Page Up stops at the top", 2, {{Input::Key, Qt::Key_PageUp}}, 0, 1},
        {"Home and End", 5, {{Input::Key, Qt::Key_End}, {Input::Key, Qt::Key_End}, {Input::Key, Qt::Key_Home}}, 0, 2},
        {"other keys do nothing", 5, {{Input::Key, Qt::Key_A}, {Input::Key, Qt::Key_Left}}, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PickerStage s;
        s.picker->selectRow(c.from, 0);
        for (const Input& in : c.inputs)
            send(s.picker, in);
        EXPECT_EQ(s.picker->selectedRowInComponent(0), c.to);
        EXPECT_EQ(s.days.chosen.size(), c.changes) << "one didSelectRow per change, none at an end";
        if (!s.days.chosen.empty()) {
            EXPECT_EQ(s.days.chosen.back(), std::make_pair(c.to, 0));
        }
    }
}

TEST(PickerInput, TakesFocusByClickOrTabAndArrowsMoveBetweenComponents)
{
    PickerStage s(2);
    s.before->becomeFirstResponder();
    settle();
    QTest::keyClick(s.before->lineEdit(), Qt::Key_Tab);
    EXPECT_TRUE(s.picker->hasFocus()) << "Tab reaches the picker";
    const QImage focused = grabView(s.picker);
    saveScreenshotIfAsked(focused, QStringLiteral("picker_focused"));

    QTest::keyClick(s.picker, Qt::Key_Right);
    QTest::keyClick(s.picker, Qt::Key_Right);
    EXPECT_EQ(s.picker->focusedComponent(), 1) << "stops at the last component";
    QTest::keyClick(s.picker, Qt::Key_Down);
    EXPECT_EQ(s.days.chosen, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(s.picker->selectedRowInComponent(0), 0);
    QTest::keyClick(s.picker, Qt::Key_Left);
    QTest::keyClick(s.picker, Qt::Key_Left);
    EXPECT_EQ(s.picker->focusedComponent(), 0);

    s.before->becomeFirstResponder();
    settle();
    EXPECT_FALSE(s.picker->hasFocus());
    EXPECT_NE(grabView(s.picker), focused) << "the focus mark shows only with the focus";
    // A click in the second component's band takes the focus to it.
    const CGRect band = s.picker->rectForRow(s.picker->selectedRowInComponent(1), 1);
    QTest::mouseClick(s.picker, Qt::LeftButton, Qt::NoModifier, band.center().toPoint());
    EXPECT_TRUE(s.picker->hasFocus());
    EXPECT_EQ(s.picker->focusedComponent(), 1);
    EXPECT_EQ(s.days.chosen.size(), 1u) << "a click on the selected row changes nothing";
}

TEST(PickerInput, TheDatePickerStepsDaysFromWhereTheCursorStarts)
{
    PickerStage s;
    auto* picker = new UIDatePicker(CGRect(0, 560, 390, 216));
    s.root->view()->addSubview(picker);
    picker->setDatePickerMode(UIDatePickerModeDate);
    const QDateTime start(QDate(2026, 5, 10), QTime(12, 0));
    picker->setDate(start);
    picker->setMinimumDate(start);
    settle();
    int changes = 0;
    picker->addTarget([&](UIControl*) { ++changes; }, UIControlEventValueChanged);
    QDateTimeEdit* edit = picker->editor();
    edit->setFocus();
    ASSERT_EQ(edit->currentSectionIndex(), 0) << "the weekday's name comes first";
    const QPointF at(10, edit->height() / 2);
    for (int i = 0; i < 8; ++i) {
        QWheelEvent wheel(at, edit->mapToGlobal(at), QPoint(), QPoint(0, 15), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(edit, &wheel);
    }
    EXPECT_EQ(picker->date().date(), QDate(2026, 5, 11)) << "small wheel steps add up to a day";
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(picker->date().date(), QDate(2026, 5, 12));
    EXPECT_EQ(changes, 2);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(picker->date().date(), QDate(2026, 5, 10)) << "not before the minimum";
    EXPECT_EQ(changes, 4);
}

} // namespace
} // namespace quovan
