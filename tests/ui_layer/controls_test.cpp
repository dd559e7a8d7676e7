// Controls: a user's touch sends the action, a value set by code never does.
#include "platform/ui/UIKeyboard.h"
#include "tests/support/ScreenTest.h"
#include "tests/ui_layer/DemoScene.h"
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace quovan {
namespace {

struct Picks : UIPickerViewDataSource, UIPickerViewDelegate {
    std::vector<int> chosen;
    int numberOfRowsInComponent(UIPickerView*, int) override { return 31; }
    QString titleForRow(UIPickerView*, int row, int) override { return QString::number(row + 1); }
    void didSelectRow(UIPickerView*, int row, int) override { chosen.push_back(row); }
};

// Each control: the code-set change, then the user's; only the second may count.
TEST(Controls, ValuesSetByCodeSendNoActionUserChangesDo)
{
    struct Case {
        const char* name;
        std::function<UIControl*()> make;
        std::function<void(UIControl*)> setByCode;
        std::function<void(UIControl*)> userChange;
    };
    const std::vector<Case> cases{
        {"switch", [] { return new UISwitch; }, [](UIControl* c) { static_cast<UISwitch*>(c)->setOn(true, true); },
         [](UIControl* c) { tapView(c); }},
        {"segmented", [] { return new UISegmentedControl({QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Days")}, CGRect(0, 0, 300, 29)); },
         [](UIControl* c) { static_cast<UISegmentedControl*>(c)->setSelectedSegmentIndex(1); },
         [](UIControl* c) { tapView(c, static_cast<UISegmentedControl*>(c)->rectForSegment(2).center()); }},
        {"page control", [] { auto* p = new UIPageControl; p->setNumberOfPages(4); return p; },
         [](UIControl* c) { static_cast<UIPageControl*>(c)->setCurrentPage(2); },
         [](UIControl* c) { tapView(c, QPointF(c->width() - 5, c->height() / 2)); }},
        {"date picker", [] { return new UIDatePicker; },
         [](UIControl* c) { static_cast<UIDatePicker*>(c)->setDate(QDateTime(QDate(2026, 3, 1), QTime(8, 0))); },
         [](UIControl* c) { static_cast<UIDatePicker*>(c)->editor()->setDateTime(QDateTime(QDate(2026, 4, 2), QTime(9, 0))); }},
        {"text field", [] { return new UITextField; }, [](UIControl* c) { static_cast<UITextField*>(c)->setText(QStringLiteral("2048")); },
         [](UIControl* c) { QTest::keyClicks(static_cast<UITextField*>(c)->lineEdit(), QStringLiteral("5")); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        {
            UIView host(CGRect(0, 0, 390, 300));
            UIControl* c = k.make();
            host.addSubview(c);
            if (c->frame().isEmpty())
                c->setFrame(CGRect(10, 10, 300, 44));
            host.show();
            int actions = 0;
            c->addTarget([&](UIControl*) { ++actions; }, UIControlEventValueChanged | UIControlEventEditingChanged);
            k.setByCode(c);
            settle();
            EXPECT_EQ(actions, 0);
            k.userChange(c);
            settle();
            EXPECT_EQ(actions, 1);
        }
        settle();
        EXPECT_FALSE(UIKeyboard::shared()->isShown()) << "a field typed into takes its keyboard when it goes";
    }
}

TEST(Controls, SwitchAndSegmentsReadBackWhatTheUserChose)
{
    UIView host(CGRect(0, 0, 390, 200));
    auto* sw = new UISwitch(CGRect(10, 10, 0, 0));
    auto* seg = new UISegmentedControl({QStringLiteral("A"), QStringLiteral("B")}, CGRect(10, 60, 200, 29));
    host.addSubview(sw);
    host.addSubview(seg);
    host.show();
    EXPECT_EQ(sw->frame().size(), QSizeF(51, 31));
    tapView(sw);
    EXPECT_TRUE(sw->isOn());
    seg->setEnabledForSegment(false, 1);
    tapView(seg, seg->rectForSegment(1).center());
    EXPECT_EQ(seg->selectedSegmentIndex(), UISegmentedControl::noSegment) << "a disabled segment is not chosen";
    sw->setEnabled(false);
    tapView(sw);
    EXPECT_TRUE(sw->isOn());
}

TEST(Controls, PickerSelectsByCodeSilentlyAndTellsUserChoices)
{
    Picks picks;
    UIPickerView picker;
    picker.setDataSource(&picks);
    picker.setDelegate(&picks);
    picker.show();
    picker.selectRow(14, 0, false);
    EXPECT_EQ(picker.selectedRowInComponent(0), 14);
    EXPECT_TRUE(picks.chosen.empty());
    EXPECT_EQ(picker.shownTitle(14, 0), QStringLiteral("15"));
    tapView(&picker, picker.rectForRow(15, 0).center()); // the row below the band
    EXPECT_EQ(picks.chosen, std::vector<int>{15});
    picker.selectRow(99, 0, false); // out of range: ignored
    EXPECT_EQ(picker.selectedRowInComponent(0), 15);
    EXPECT_EQ(picker.selectedRowInComponent(3), -1);
}

struct NarrowPicks : Picks {
    int numberOfComponentsInPickerView(UIPickerView*) override { return components; }
    double widthForComponent(UIPickerView*, int) override { return 150; }
    int components = 1;
};

TEST(Controls, PickerCentresFixedWidthColumns)
{
    NarrowPicks picks;
    UIPickerView picker;
    picker.setDataSource(&picks);
    picker.setDelegate(&picks);
    picker.resize(768, 216);
    picker.show();
    EXPECT_EQ(picker.rectForRow(0, 0).x(), (768 - 150) / 2.0);
    picks.components = 2;
    picker.reloadAllComponents();
    EXPECT_EQ(picker.rectForRow(0, 0).x(), (768 - 300) / 2.0);
    EXPECT_EQ(picker.rectForRow(0, 1).x(), (768 - 300) / 2.0 + 150);
    tapView(&picker, picker.rectForRow(1, 1).center());
    EXPECT_EQ(picker.selectedRowInComponent(1), 1) << "taps follow the drawn column";
    picker.resize(200, 216); // wider than the picker: from the left edge
    EXPECT_EQ(picker.rectForRow(0, 0).x(), 0);
}

TEST(Controls, ButtonSendsTouchUpInsideAndItsSegue)
{
    auto log = makeLog();
    UIStoryboard::registerStoryboard(QStringLiteral("Buttons"), [log](UIStoryboard& sb) {
        sb.addScene(QStringLiteral("Home"), [log] { return std::make_shared<RecordingVC>("H", log); });
        sb.addScene(QStringLiteral("About"), [log] { return std::make_shared<RecordingVC>("About", log); });
        sb.addSegue(QStringLiteral("Home"), QStringLiteral("ShowAbout"), QStringLiteral("About"), UIStoryboardSegueKind::Modal);
    });
    auto home = UIStoryboard::storyboardWithName(QStringLiteral("Buttons"))->instantiateViewControllerWithIdentifier(QStringLiteral("Home"));
    UIWindow window;
    window.setRootViewController(home);
    window.makeKeyAndVisible();
    auto* button = new UIButton(UIButtonTypeSystem, CGRect(20, 100, 200, 44));
    button->setTitle(QStringLiteral("About"));
    button->setSegueIdentifier(QStringLiteral("ShowAbout"));
    int taps = 0;
    button->addTarget([&](UIControl*) { ++taps; }, UIControlEventTouchUpInside);
    home->view()->addSubview(button);
    tapView(button);
    EXPECT_EQ(taps, 1);
    ASSERT_NE(home->presentedViewController(), nullptr);
    EXPECT_EQ(home->presentedViewController()->title(), QStringLiteral("About"));
}

TEST(Controls, LabelShowsNullAsEmptyAndItsHighlightedColour)
{
    UILabel label(CGRect(0, 0, 200, 30));
    label.setText(QString());
    EXPECT_TRUE(label.text().isEmpty());
    EXPECT_EQ(label.sizeThatFits(CGSize()), CGSize(0, 0));
    label.setText(QStringLiteral("of 2048"));
    label.setTextColor(UIColor::darkGrayColor());
    label.setHighlightedTextColor(UIColor::redColor());
    EXPECT_EQ(label.currentTextColor(), QColor(UIColor::darkGrayColor()));
    label.setHighlighted(true);
    EXPECT_EQ(label.currentTextColor(), QColor(UIColor::redColor()));
    label.setText(QStringLiteral("<b>100%%</b>")); // shown as it stands, never as markup
    EXPECT_EQ(label.text(), QStringLiteral("<b>100%%</b>"));
    EXPECT_FALSE(isBlankImage(grabView(&label)));
    EXPECT_TRUE(UIImage::imageNamed(QStringLiteral("NoSuchImage.png")).isNull());
    UIImageView icon(CGRect(0, 0, 32, 32));
    icon.setImage(UIImage::imageNamed(QStringLiteral("NoSuchImage.png")));
    EXPECT_TRUE(isBlankImage(grabView(&icon))) << "a missing image draws nothing";
}

class FieldDelegate : public UITextFieldDelegate {
public:
    bool allowEnd = true;
    int returns = 0;
    bool textFieldShouldEndEditing(UITextField*) override { return allowEnd; }
    bool textFieldShouldReturn(UITextField*) override
    {
        ++returns;
        return false;
    }
};

TEST(Controls, TextFieldKeyboardNotificationsAndDeferredFocus)
{
    settle(); // a hide still queued from a field gone before is not this test's
    UIWindow window;
    auto* field = new UITextField(CGRect(20, 600, 200, 31));
    FieldDelegate delegate;
    field->setDelegate(&delegate);
    std::vector<UIKeyboardInfo> shows;
    int hides = 0;
    QObject context;
    QObject::connect(UIKeyboard::shared(), &UIKeyboard::keyboardWillShow, &context, [&](const UIKeyboardInfo& i) { shows.push_back(i); });
    QObject::connect(UIKeyboard::shared(), &UIKeyboard::keyboardWillHide, &context, [&](const UIKeyboardInfo&) { ++hides; });
    // Asked before it is on screen: takes effect once shown.
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_FALSE(field->isEditing());
    window.addSubview(field);
    window.makeKeyAndVisible();
    settle();
    EXPECT_TRUE(field->isEditing());
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].frameEnd, CGRect(0, 844, 390, 0)) << "no on-screen keyboard: nothing covered";

    field->userPressedReturn();
    EXPECT_EQ(delegate.returns, 1);
    delegate.allowEnd = false;
    EXPECT_FALSE(field->resignFirstResponder()) << "the delegate keeps the field editing";
    EXPECT_TRUE(field->isEditing());
    delegate.allowEnd = true;
    EXPECT_TRUE(field->resignFirstResponder());
    settle();
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(UIKeyboard::shared()->isShown());
}

TEST(Controls, ToolbarLaysOutFlexibleSpaceAndReplacesItems)
{
    UIToolbar bar(CGRect(0, 0, 390, 44));
    auto cancel = UIBarButtonItem::withSystemItem(UIBarButtonSystemItemCancel);
    auto space = UIBarButtonItem::withSystemItem(UIBarButtonSystemItemFlexibleSpace);
    auto spinner = new UIActivityIndicatorView(UIActivityIndicatorViewStyleGray);
    auto spin = UIBarButtonItem::withCustomView(spinner);
    bar.setItems({cancel, space, spin});
    bar.show();
    EXPECT_NEAR(bar.viewForItem(spin.get())->frame().right(), 390 - 8, 0.5) << "the flexible space pushes it right";
    auto refresh = UIBarButtonItem::withSystemItem(UIBarButtonSystemItemRefresh);
    bar.setItems({cancel, space, refresh});
    EXPECT_EQ(bar.viewForItem(spin.get()), nullptr);
    EXPECT_NE(bar.viewForItem(refresh.get()), nullptr);
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
}

TEST(Controls, AnimationsCompleteInOrderOnTheNextPassOffscreen)
{
    ASSERT_FALSE(UIView::areAnimationsEnabled());
    UIView v(CGRect(0, 0, 100, 100));
    std::vector<int> order;
    UIView::animateWithDuration(0.3, [&] { v.setAlpha(0.1); }, [&](bool finished) { order.push_back(finished ? 1 : -1); });
    UIView::animateWithDuration(0.2, 0, 0, [&] { v.setFrame(CGRect(10, 10, 50, 50)); }, [&](bool) { order.push_back(2); });
    UIView::beginAnimations();
    UIView::setAnimationDuration(0.5);
    UIView::setAnimationDidStopHandler([&](bool) { order.push_back(3); });
    UIView::commitAnimations();
    EXPECT_DOUBLE_EQ(v.alpha(), 0.1) << "the block sets the final values at once";
    EXPECT_EQ(v.frame(), CGRect(10, 10, 50, 50));
    EXPECT_TRUE(order.empty()) << "completions never run inside the call";
    settle();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(Controls, AutoresizingAndFractionalFrames)
{
    UIView parent(CGRect(0, 0, 320, 480));
    auto* fill = new UIView(CGRect(0, 44, 320, 436));
    fill->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto* pinned = new UIView(CGRect(270, 10, 40, 20));
    pinned->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    parent.addSubview(fill);
    parent.addSubview(pinned);
    parent.show();
    parent.setFrame(CGRect(0, 0, 480, 320));
    EXPECT_EQ(fill->frame(), CGRect(0, 44, 480, 276));
    EXPECT_EQ(pinned->frame(), CGRect(430, 10, 40, 20));
    pinned->setFrame(CGRect(10.25, 5.5, 20.5, 10));
    EXPECT_EQ(pinned->frame(), CGRect(10.25, 5.5, 20.5, 10)) << "the frame given reads back exactly";
    EXPECT_EQ(parent.viewWithTag(7), nullptr);
    pinned->setTag(7);
    EXPECT_EQ(parent.viewWithTag(7), pinned);
    EXPECT_EQ(pinned->convertPointToView(CGPoint(1, 1), fill), CGPoint(11.25, -37.5));
    EXPECT_EQ(fill->convertPointFromView(CGPoint(1, 1), pinned), CGPoint(11.25, -37.5));
}

TEST(Controls, EditMenuCopiesALabelToThePasteboard)
{
    class CopyLabel : public UILabel {
    public:
        using UILabel::UILabel;
        bool canBecomeFirstResponder() const override { return true; }
    };
    UIView host(CGRect(0, 0, 300, 100));
    auto* label = new CopyLabel(CGRect(10, 10, 200, 30));
    label->setText(QStringLiteral("198.51.100.7"));
    host.addSubview(label);
    host.show();
    ASSERT_TRUE(label->becomeFirstResponder());
    UIMenuController* menu = UIMenuController::sharedMenuController();
    menu->setTargetRect(label->frame(), &host);
    menu->setMenuVisible(true, true);
    EXPECT_EQ(menu->visibleTitles(), QStringList{QStringLiteral("Copy")});
    EXPECT_TRUE(menu->chooseItem(QStringLiteral("Copy")));
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), QStringLiteral("198.51.100.7"));
    EXPECT_FALSE(menu->isMenuVisible());
}

} // namespace
} // namespace quovan
