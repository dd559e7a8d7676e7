// The popover menu: where its content goes, clicks inside and outside, one
// dismissal however often it is asked for, and the popover table.
#include "platform/ui/UIKit.h"
#include "tests/support/ScreenTest.h"
#include "toolkit/ui/VazPopoverMenu.h"
#include "toolkit/ui/VazPopoverTableVC.h"

#include <QTest>
#include <gtest/gtest.h>

namespace quovan {
namespace {

// Exercises the popover menu from its placement arithmetic to its deletion, and then the table
// shown in such menus. This guard switches animations on for its lifetime and restores the earlier
// setting, which lets a test look at a menu in the middle of its shrink. Stage supplies the
// window, makeContent a view whose button counts taps, and Recorder what the delegate was told. A
// menu deletes itself after dismissal, so the tests hold it in a QPointer, while the content
// passed in remains the test's to delete.
struct AnimationsOn {
    bool was = UIView::areAnimationsEnabled();
    AnimationsOn() { UIView::setAnimationsEnabled(true); }
    ~AnimationsOn() { UIView::setAnimationsEnabled(was); }
};

struct Recorder : VazPopoverMenuDelegate {
    // Kept to be counted. The menu is deleted after the callback, so these pointers must not be
    // followed later.
    std::vector<VazPopoverMenu*> dismissed;
    std::vector<bool> attachedWhenTold;
    void popoverMenuDidDismiss(VazPopoverMenu* menu) override
    {
        dismissed.push_back(menu);
        attachedWhenTold.push_back(menu->superview() != nullptr);
    }
};

struct Stage {
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    // Held by pointer so the destructor can end the window at a chosen moment, ahead of the root
    // controller.
    std::unique_ptr<UIWindow> window = std::make_unique<UIWindow>(CGRect(0, 0, 390, 844));
    Stage()
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        settle();
    }
    ~Stage()
    {
        // The window goes first, then settle() runs what its end has queued, and only then is the
        // application state reset for the next test.
        window.reset();
        settle();
        UIApplication::sharedApplication()->resetForTesting();
    }
    // Asks the overlay class which view it would cover, so the tests compare against the view the
    // menu really uses.
    UIView* top() const { return VazOverlayView::coveredView(); }
};

// A content with a button, as a share menu has.
UIView* makeContent(int* taps)
{
    auto* content = new UIView(CGRect(0, 0, 200, 150));
    content->setBackgroundColor(UIColor::whiteColor());
    auto* button = new UIButton(UIButtonTypeSystem, CGRect(10, 10, 180, 40));
    button->setTitle(QStringLiteral("Copy Link"));
    // The lambda keeps the caller's pointer, so the counter must outlive the button.
    button->addTarget([taps](UIControl*) { ++*taps; }, UIControlEventTouchUpInside);
    content->addSubview(button);
    return content;
}

TEST(PopoverMenuPlacement, ContentBesideThePointWithinTheTopView)
{
    const CGRect b(0, 0, 390, 844);
    // The content is centred on the point and then pushed inside. At x = 380 a width of 200 would
    // span 280 to 480, so it moves left to 190. Upwards, 600 - 150 = 450 leaves enough room, but
    // 199 - 150 = 49 is under the 50 to be kept, so the content goes below. In the last case the x
    // of 100.6 comes out as the whole number 100.
    const struct {
        CGPoint point;
        CGSize size;
        CGRect frame;
        bool above;
    } cases[] = {
        // The screens' point: top right; the content hangs below, pushed left to the edge.
        {{380, 0}, {200, 150}, {190, 0, 200, 150}, false},
        {{380, 0}, {20, 150}, {370, 0, 20, 150}, false},
        // Room above: the content's bottom edge at the point.
        {{195, 600}, {200, 150}, {95, 450, 200, 150}, true},
        // Just not enough room above (50 points are kept).
        {{195, 199}, {200, 150}, {95, 199, 200, 150}, false},
        // Left of the bounds: starts at their left.
        {{10, 400}, {100, 50}, {0, 350, 100, 50}, true},
        // Wider than the top view: the left test applies first.
        {{195, 0}, {500, 40}, {0, 0, 500, 40}, false},
        // Nothing to show: a zero size at the point.
        {{100.6, 20}, {0, 0}, {100, 20, 0, 0}, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a placement that never wrote the flag
        // would be caught.
        bool above = !c.above;
        const CGRect f = VazPopoverMenu::placement(c.point, c.size, b, &above);
        EXPECT_EQ(f, c.frame) << c.point.x() << "," << c.point.y() << " size " << c.size.width();
        EXPECT_EQ(above, c.above) << c.point.x() << "," << c.point.y();
    }
}

TEST(PopoverMenu, AResizedWindowPlacesTheContentAgainInsideIt)
{
    Stage s;
    UIView* screen = s.root->view();
    auto* content = new UIView(CGRect(0, 0, 220, 300));
    // The screens' point: their view's width less 10, at the top.
    QPointer<VazPopoverMenu> menu = VazPopoverMenu::showPopoverMenuAtPoint(CGPoint(screen->frame().width() - 10, 0), screen, content, nullptr);
    ASSERT_TRUE(menu);
    settle();
    // Centred on 380 the content would reach 490, so it is pushed back until its right edge meets
    // 390, giving 170.
    EXPECT_EQ(content->frame(), CGRect(170, 0, 220, 300));
    struct Size {
        double w, h;
    };
    // The second size, 200x250, is smaller than the 220x300 content in both directions. The last
    // one repeats the first, to show that nothing drifts over several resizes.
    for (const Size& to : {Size{300, 450}, Size{200, 250}, Size{768, 1024}, Size{390, 844}}) {
        SCOPED_TRACE(std::to_string(int(to.w)) + "x" + std::to_string(int(to.h)));
        s.window->setFrame(CGRect(0, 0, to.w, to.h));
        settle();
        const CGRect b = s.top()->bounds();
        ASSERT_EQ(b.size(), CGSize(to.w, to.h));
        const CGRect f = content->frame();
        EXPECT_EQ(f, menu->boxFrame());
        // The point keeps its place in the resized view: near its right edge.
        EXPECT_NEAR(menu->arrowPoint().x(), to.w - 10, 10);
        if (f.width() <= b.width()) {
            EXPECT_GE(f.left(), b.left());
            EXPECT_LE(f.right(), b.right());
            EXPECT_EQ(f.right(), b.right()) << "pushed left to the edge, as when shown";
        } else {
            // Too wide to fit, so the left edge is kept in view and the right one runs over.
            EXPECT_EQ(f.left(), b.left());
        }
        // The bottom is compared only when the content can fit; the top must stay inside in either
        // case.
        if (f.height() <= b.height()) {
            EXPECT_LE(f.bottom(), b.bottom());
        }
        EXPECT_GE(f.top(), b.top());
        EXPECT_EQ(menu->frame(), b) << "the overlay covers the new bounds";
    }
    EXPECT_EQ(content->frame(), CGRect(170, 0, 220, 300)) << "back at the first size, back in its first place";
    menu->dismiss();
    settle();
}

TEST(PopoverMenu, ClicksInsideReachTheContentAndOutsideDismissOnce)
{
    // Without animations there might be no moment between request and callback to look at.
    // Declared before the Stage, so the setting is restored after the window has been torn down.
    AnimationsOn on;
    Stage stage;
    int taps = 0;
    auto delegate = std::make_shared<Recorder>();
    UIView* content = makeContent(&taps);
    QPointer<VazPopoverMenu> menu = VazPopoverMenu::showPopoverMenuAtPoint(CGPoint(380, 0), stage.root->view(), content, delegate);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->superview(), stage.top());
    EXPECT_EQ(menu->frame(), stage.top()->bounds());
    EXPECT_EQ(content->frame(), CGRect(190, 0, 200, 150));
    EXPECT_FALSE(menu->above());
    // The zoom is anchored at the point, given as a fraction of the overlay's width, about 0.974
    // here.
    EXPECT_NEAR(menu->layer()->anchorPoint().x(), 380.0 / 390.0, 1e-9);
    EXPECT_EQ(delegate.use_count(), 2) << "the menu holds its delegate";

    // A click on the content's button reaches it; the menu stays.
    tapView(content->subviews().front());
    settle();
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(menu->isDismissing());

    // A click outside dismisses; a second one during the shrink does nothing more.
    tapView(menu, QPointF(50, 500));
    EXPECT_TRUE(menu->isDismissing());
    tapView(menu, QPointF(60, 600));
    menu->dismiss();
    // The button counted a tap a moment ago, so an unchanged count shows that the dismissal has
    // cut off the content.
    tapView(content->subviews().front());
    EXPECT_EQ(taps, 1) << "nothing inside reacts while it shrinks";
    EXPECT_TRUE(delegate->dismissed.empty()) << "told only after the shrink";
    // Waits on the condition and not for a set time; the 5000 milliseconds are just the limit for
    // giving up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate->dismissed.empty(); }, 5000));
    settle();
    EXPECT_EQ(delegate->dismissed.size(), 1u);
    EXPECT_EQ(delegate->attachedWhenTold, std::vector<bool>{false});
    // Back to the test's own reference: the menu has let go of its delegate by the end of the
    // dismissal.
    EXPECT_EQ(delegate.use_count(), 1) << "the cycle has ended";
    // Null means the menu has been deleted. The content outlives it, so deleting it afterwards is
    // no second delete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isNull(); }, 5000));
    delete content; // the content goes back to its maker
}

TEST(PopoverMenu, EscapeDismisses)
{
    Stage stage;
    auto delegate = std::make_shared<Recorder>();
    int taps = 0;
    UIView* content = makeContent(&taps);
    QPointer<VazPopoverMenu> menu = VazPopoverMenu::showPopoverMenuAtPoint(CGPoint(380, 0), stage.root->view(), content, delegate);
    ASSERT_TRUE(menu);
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate->dismissed.empty(); }, 5000));
    // By the time the delegate is told, the content has been taken out of the menu and has no
    // parent left to delete it.
    EXPECT_EQ(content->superview(), nullptr);
    delete content;
}

TEST(PopoverMenu, WithoutAWindowNothingIsShownAndTheCallerKnows)
{
    UIApplication::sharedApplication()->resetForTesting();
    auto delegate = std::make_shared<Recorder>();
    UIView view(CGRect(0, 0, 100, 100));
    int taps = 0;
    UIView* content = makeContent(&taps);
    // A null result tells the caller that no callback will follow. The content is left without a
    // superview and the delegate isn't held, so both remain entirely the caller's.
    EXPECT_TRUE(VazPopoverMenu::showPopoverMenuAtPoint(CGPoint(90, 0), &view, content, delegate).isNull());
    EXPECT_EQ(content->superview(), nullptr);
    EXPECT_EQ(delegate.use_count(), 1);
    delete content;
}

TEST(PopoverMenu, ATopViewWithoutSizeZoomsAboutItsMiddle)
{
    Stage stage;
    // A fraction of a zero width can't be formed, so the zoom has to fall back to the middle, 0.5
    // in each direction.
    stage.top()->setFrame(CGRect(0, 0, 0, 0));
    auto delegate = std::make_shared<Recorder>();
    QPointer<VazPopoverMenu> menu = VazPopoverMenu::showPopoverMenuAtPoint(CGPoint(0, 0), stage.root->view(), nullptr, delegate);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->layer()->anchorPoint(), QPointF(0.5, 0.5));
    // Without content every click dismisses.
    menu->tapped(CGPoint(0, 0));
    EXPECT_TRUE(menu->isDismissing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate->dismissed.empty(); }, 5000));
}

struct RowRecorder : VazPopoverTableDelegate {
    std::vector<NSIndexPath> rows;
    void popoverTableViewDidSelectRowAtIndexPath(VazPopoverTableVC*, const NSIndexPath& indexPath) override { rows.push_back(indexPath); }
};

TEST(PopoverTable, ASelectionGoesToTheDelegateWhenThereIsOne)
{
    VazPopoverTableVC table;
    // Asks for the view first, since a UIKit controller builds it on first request and the table
    // belongs to it.
    table.view();
    EXPECT_EQ(table.tableView()->backgroundColor(), QColor(UIColor::lightGrayColor()));
    // Row and section differ, so a path with the two swapped would not compare equal.
    const NSIndexPath row = NSIndexPath::indexPathForRow(2, 1);
    table.didSelectRowAtIndexPath(table.tableView(), row); // no delegate: nothing happens
    auto delegate = std::make_shared<RowRecorder>();
    table.setDelegate(delegate);
    table.didSelectRowAtIndexPath(table.tableView(), row);
    // One entry for two selections: the one made before a delegate was set is dropped, not
    // delivered later.
    ASSERT_EQ(delegate->rows.size(), 1u);
    EXPECT_EQ(delegate->rows.front(), row);
}

} // namespace
} // namespace quovan
