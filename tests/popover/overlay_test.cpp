// The overlay base: covers the window's first subview through resizes, holds
// the keyboard, closes on Escape and lets no input reach the screen beneath.
#include "platform/ui/UIKit.h"
#include "tests/support/ScreenTest.h"
#include "toolkit/ui/VazOverlayView.h"
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace quovan {
namespace {

// Checks the overlay base class by attaching a recording overlay to a real window and sending Qt
// events at it and at the views it covers. Stage builds the window with a counting view and a text
// field, and TestOverlay and Beneath turn each hook or event they receive into a number the tests
// compare. The usual path is attach, settle, send input, compare counts, detach, delete. Attaching
// needs a key window, so a Stage has to exist first; the overlay then belongs to the test, which
// deletes it.
class TestOverlay : public VazOverlayView {
public:
    int escapes = 0;
    std::vector<CGSize> resizes;
    std::vector<CGSize> beneathSizesSeen;
    // Null unless a test sets it; without it the resize hook records old sizes and leaves
    // beneathSizesSeen empty.
    UIView* watched = nullptr;

protected:
    void escapePressed() override { ++escapes; }
    void coveredViewDidResize(const CGSize& oldSize) override
    {
        // The argument is the size before the change; the size of the watched view is read during
        // the call, so it shows whether that view was laid out before or after the hook ran.
        resizes.push_back(oldSize);
        if (watched)
            beneathSizesSeen.push_back(watched->frame().size());
    }
};

// Counts what reaches it: clicks, keys and wheel turns.
class Beneath : public UIView {
public:
    int clicks = 0, keys = 0, wheels = 0;
    // A plain QWidget takes no keyboard focus by default. With StrongFocus this view could receive
    // keys, so a count of zero means they were blocked.
    Beneath() { setFocusPolicy(Qt::StrongFocus); }

protected:
    // Accepting ends the event here: Qt passes an ignored mouse, key or wheel event on to the
    // parent widget.
    void mousePressEvent(QMouseEvent* e) override { ++clicks; e->accept(); }
    void keyPressEvent(QKeyEvent* e) override { ++keys; e->accept(); }
    void wheelEvent(QWheelEvent* e) override { ++wheels; e->accept(); }
};

struct Stage {
    // Declared before the window, so it is destroyed after it: members go in reverse order.
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    UIWindow window{CGRect(0, 0, 390, 844)};
    Beneath* beneath = new Beneath;
    UITextField* field = new UITextField(CGRect(20, 700, 200, 31));
    Stage()
    {
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        // Sized after the window is shown, so the root's bounds are used as they then are. The
        // mask makes this view follow later window resizes, which the resize test relies on.
        beneath->setFrame(root->view()->bounds());
        beneath->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        root->view()->addSubview(beneath);
        root->view()->addSubview(field);
        settle();
    }
};

void sendWheel(QWidget* target, QPointF at)
{
    // An angle delta of 120 is one notch of an ordinary wheel, as Qt counts in eighths of a
    // degree. The global position is derived from the target, so the two positions agree.
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(0, 30), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Delivered synchronously to the given widget, without the window choosing which widget lies
    // under the point. That lets a test aim at a covered view.
    QApplication::sendEvent(target, &wheel);
}

TEST(OverlayBase, CoversTheFirstSubviewAndFollowsResizesAfterTheViewsBeneath)
{
    Stage s;
    auto* overlay = new TestOverlay;
    overlay->watched = s.beneath;
    ASSERT_TRUE(overlay->attachToCoveredView());
    EXPECT_EQ(overlay->superview(), s.root->view());
    EXPECT_EQ(overlay->frame(), s.root->view()->bounds());
    EXPECT_EQ(VazOverlayView::topmostOverlay(), overlay);

    s.window.setFrame(CGRect(0, 0, 844, 390));
    // Compared before settle(), so the overlay has to follow the window within the setFrame call
    // itself. The hook is looked at only after settling.
    EXPECT_EQ(overlay->frame(), CGRect(0, 0, 844, 390)) << "covers the new bounds at once";
    settle();
    // One resize gives one call, carrying the old 390x844. The assert also guards the index used
    // next.
    ASSERT_EQ(overlay->resizes.size(), 1u);
    EXPECT_EQ(overlay->resizes[0], CGSize(390, 844));
    EXPECT_EQ(overlay->beneathSizesSeen[0], CGSize(844, 390)) << "told after the screen beneath was laid out";
    EXPECT_EQ(s.root->view()->subviews().back(), overlay) << "still on top";

    overlay->detachFromCoveredView();
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_EQ(VazOverlayView::topmostOverlay(), nullptr);
    delete overlay;
}

TEST(OverlayBase, NoClickKeyOrWheelReachesTheScreenBeneath)
{
    Stage s;
    s.field->becomeFirstResponder();
    settle();
    // Shows that the field takes typing before the overlay exists; otherwise unchanged text later
    // would prove nothing.
    QTest::keyClicks(s.field->lineEdit(), QStringLiteral("12"));
    ASSERT_EQ(s.field->text(), QStringLiteral("12"));

    auto* overlay = new TestOverlay;
    ASSERT_TRUE(overlay->attachToCoveredView());
    settle();
    EXPECT_TRUE(overlay->hasFocus()) << "the overlay holds the keyboard";

    // Sent straight to the widgets beneath (as a stale focus or grab would) and through the window.
    QTest::keyClicks(s.field->lineEdit(), QStringLiteral("34"));
    QTest::keyClick(s.beneath, Qt::Key_A);
    tapView(s.beneath, QPointF(100, 100));
    QTest::mouseClick(s.window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    sendWheel(s.beneath, QPointF(100, 100));
    sendWheel(overlay, QPointF(100, 100));
    EXPECT_EQ(s.field->text(), QStringLiteral("12"));
    EXPECT_EQ(s.beneath->clicks, 0);
    EXPECT_EQ(s.beneath->keys, 0);
    EXPECT_EQ(s.beneath->wheels, 0);
    // Ordinary letters must be swallowed without being taken for a request to close.
    EXPECT_EQ(overlay->escapes, 0);

    // Escape typed at the field beneath still reaches the overlay; so does Escape at the overlay.
    QTest::keyClick(s.field->lineEdit(), Qt::Key_Escape);
    QTest::keyClick(overlay, Qt::Key_Escape);
    // One Escape was redirected from the field and one was sent to the overlay directly.
    EXPECT_EQ(overlay->escapes, 2);

    overlay->detachFromCoveredView();
    delete overlay;
    settle();
    QTest::keyClicks(s.field->lineEdit(), QStringLiteral("5"));
    tapView(s.beneath, QPointF(100, 100));
    // "12" from before plus "5" from now; the "34" typed while covered was dropped, not held back
    // and replayed.
    EXPECT_EQ(s.field->text(), QStringLiteral("125")) << "input flows again once it is gone";
    EXPECT_EQ(s.beneath->clicks, 1);
}

TEST(OverlayBase, ContentGetsInputUntilClosingAndTabStaysInside)
{
    Stage s;
    auto* overlay = new TestOverlay;
    // Made before attaching, so there is already a control inside to receive focus when the
    // overlay goes up.
    auto* button = new QPushButton(QStringLiteral("Continue"), overlay);
    button->setGeometry(100, 100, 120, 40);
    auto* second = new QPushButton(QStringLiteral("More"), overlay);
    second->setGeometry(100, 160, 120, 40);
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
    ASSERT_TRUE(overlay->attachToCoveredView());
    settle();
    EXPECT_TRUE(button->hasFocus()) << "the first control inside takes the keyboard";
    QTest::keyClick(button, Qt::Key_Space);
    tapView(button);
    EXPECT_EQ(pressed, 2);

    // Five presses with two controls go past the last one more than once, so a Tab that escaped at
    // the wrap-around would show up.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(QApplication::focusWidget() == button || QApplication::focusWidget() == second)
            << "Tab never leaves the overlay";
    }

    // From here the overlay is still attached but its own content is cut off too: taps, Space and
    // Escape must leave both counters as they were.
    overlay->beginClosing();
    tapView(button);
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_EQ(pressed, 2) << "nothing inside reacts while it closes";
    EXPECT_EQ(overlay->escapes, 0);
    tapView(s.beneath);
    EXPECT_EQ(s.beneath->clicks, 0) << "still blocks while closing";
    overlay->detachFromCoveredView();
    delete overlay;
}

TEST(OverlayBase, OnlyTheTopmostOverlayActsAndNoWindowMeansNothingShown)
{
    {
        // The block ends the Stage, and with it the window, before the application state is reset
        // below.
        Stage s;
        auto* lower = new TestOverlay;
        auto* upper = new TestOverlay;
        ASSERT_TRUE(lower->attachToCoveredView());
        ASSERT_TRUE(upper->attachToCoveredView());
        QTest::keyClick(upper, Qt::Key_Escape);
        // Sent to the lower overlay but counted by the upper one, which is why upper reaches 2 and
        // lower stays at 0.
        QTest::keyClick(lower, Qt::Key_Escape);
        EXPECT_EQ(upper->escapes, 2);
        EXPECT_EQ(lower->escapes, 0);
        delete upper; // gone without detaching: the lower one takes over
        QTest::keyClick(lower, Qt::Key_Escape);
        EXPECT_EQ(lower->escapes, 1);
        lower->detachFromCoveredView();
        delete lower;
    }
    UIApplication::sharedApplication()->resetForTesting();
    TestOverlay alone;
    EXPECT_EQ(VazOverlayView::coveredView(), nullptr);
    // A false result means no superview was given, so the object on the stack has no parent that
    // could delete it.
    EXPECT_FALSE(alone.attachToCoveredView());
    EXPECT_EQ(alone.superview(), nullptr);
}

TEST(OverlayBase, AnAlertUpKeepsTheKeysFromAPopoverShownUnderIt)
{
    // A first-run editor's help can come while an "Entry Error" is up.
    Stage s;
    s.field->becomeFirstResponder();
    settle();
    auto alert = UIAlertView::make(QStringLiteral("Entry Error"), QString(), nullptr, QStringLiteral("OK"));
    alert->show();
    auto* overlay = new TestOverlay;
    auto* button = new QPushButton(QStringLiteral("Done"), overlay);
    overlay->addSubview(new UIView(CGRect(0, 0, 10, 10)));
    // Attaching succeeds although the alert is above; what must not change is who owns the
    // keyboard. The explicit takeKeyboard() call has to respect that as well.
    ASSERT_TRUE(overlay->attachToCoveredView());
    overlay->takeKeyboard();
    EXPECT_EQ(UIOverlayInputGuard::topmostOverlay(), alert->overlayView());
    EXPECT_FALSE(button->hasFocus());
    // Sent to whichever widget has focus, as a real key press would be, so it tests the focus as
    // well as the routing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(overlay->escapes, 0) << "Escape answers the alert";
    EXPECT_FALSE(alert->isVisible());
    settle();
    // Now the popover's.
    EXPECT_TRUE(button->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(overlay->escapes, 1);
    overlay->detachFromCoveredView();
    settle();
    // Focus has passed from the field to the alert, then to the popover's button, and must return
    // across both layers.
    EXPECT_TRUE(s.field->lineEdit()->hasFocus()) << "the field gets the keyboard back at the end";
    delete overlay;
}

} // namespace
} // namespace quovan
