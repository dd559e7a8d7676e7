// The popover: placement of box and arrow, stacking of items, taps, the
// dismissal callback, status decorations, and what it paints.
#include "platform/ui/UIKit.h"
#include "tests/support/ScreenTest.h"
#include "toolkit/ui/VazPopoverView.h"
#include <QTest>
#include <gtest/gtest.h>

namespace quovan {
namespace {

// Shows popovers on a small window and compares their geometry, selection, dismissal and drawing
// with worked numbers. Recorder notes what the delegate is told and whether the popover was still
// in a view at that moment, while Stage supplies the window and its top view. Most tests place a
// plain box or a list at a point, read the frames back and then delete the popover. Those that
// dismiss it go through settle() instead, because the callback and the deletion come after the
// shrink.
struct Recorder : VazPopoverViewDelegate {
    std::vector<int> selected;
    int dismissed = 0;
    bool wasInSuperviewAtDismiss = true;
    void popoverViewDidSelectItemAtIndex(VazPopoverView*, int i) override { selected.push_back(i); }
    void popoverViewDidDismiss(VazPopoverView* p) override
    {
        ++dismissed;
        wasInSuperviewAtDismiss = p->superview() != nullptr;
    }
};

struct Stage {
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    UIWindow window;
    // The placement numbers below rest on this default: a width of 320 puts the middle at 160.
    explicit Stage(CGSize size = CGSize(320, 480)) : window(CGRect(QPointF(0, 0), size))
    {
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        settle();
    }
    UIView* top() { return root->view(); }
};

// The mask matters when items are stacked: flexible width alone stretches an item to the content's
// width, while the default of 0 keeps its size.
UIView* box(double w, double h, unsigned mask = 0)
{
    auto* v = new UIView(CGRect(0, 0, w, h));
    v->setAutoresizingMask(mask);
    return v;
}

TEST(Popover, PlacesTheBoxAndClampsTheTip)
{
    struct Case {
        CGPoint at;
        CGSize content;
        double tipX;
        CGRect box;
        bool above;
    };
    // The box is the content plus 2 on each side and starts 10 from the point, with 5 kept free at
    // the view's sides. At x = 5 the tip is held at 23; a 44 wide box centred there would start at
    // 1, so it moves to 5. At x = 310 the tip is held at 297 and the box ends at 315. Above the
    // point, y is 300 - 10 - 104 = 186.
    const Case cases[] = {
        {{5, 0}, {40, 20}, 23, {5, 10, 44, 24}, false},        // tip near the left edge
        {{310, 0}, {40, 20}, 297, {271, 10, 44, 24}, false},   // near the right edge
        {{160, 0}, {200, 100}, 160, {58, 10, 204, 104}, false}, // the editors' point: below
        {{160, 300}, {200, 100}, 160, {58, 186, 204, 104}, true}, // room above: above
        {{160, 300}, {400, 20}, 160, {5, 266, 404, 24}, true},  // wider than the view: starts 5 in
    };
    for (const Case& c : cases) {
        Stage s;
        auto* p = VazPopoverView::showPopoverAtPoint(c.at, s.top(), box(c.content.width(), c.content.height()), nullptr);
        EXPECT_DOUBLE_EQ(p->arrowPoint().x(), c.tipX) << c.at.x();
        EXPECT_EQ(p->boxFrame(), c.box) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(p->isAbove(), c.above);
        // In floating-point rectangles this takes 4 off each dimension, so a 44x24 box gives back
        // the 40x20 content.
        EXPECT_EQ(p->contentView()->frame(), c.box.adjusted(2, 2, -2, -2)) << "content inset by 2";
        EXPECT_EQ(p->frame(), s.top()->bounds()) << "covers the whole top view";
        delete p;
    }
}

TEST(Popover, StacksItemsWithDividersAndATitle)
{
    Stage s;
    std::vector<UIView*> items{box(100, 30), box(60, 20, UIViewAutoresizingFlexibleWidth), box(40, 10)};
    auto* p = VazPopoverView::showPopoverAtPoint(CGPoint(160, 0), s.top(), items, nullptr);
    // The widest item sets the width, 100. The height is 30 + 20 + 10 plus two gaps of 2, which
    // makes 64.
    EXPECT_EQ(p->contentView()->frame().size(), CGSize(100, 64));
    EXPECT_EQ(items[0]->frame(), CGRect(0, 0, 100, 30));
    EXPECT_EQ(items[1]->frame(), CGRect(0, 32, 100, 20)) << "flexible width alone: stretched";
    // Centred across the width at (100 - 40) / 2 = 30, and placed below two items and two gaps at
    // 30 + 2 + 20 + 2 = 54.
    EXPECT_EQ(items[2]->frame(), CGRect(30, 54, 40, 10)) << "others centred";
    ASSERT_EQ(p->dividerRects().size(), 2u);
    // Each line starts 1 into its 2 point gap: the first gap begins at 30, the second at 52.
    EXPECT_EQ(p->dividerRects()[0], CGRect(0, 31, 100, 0.5));
    EXPECT_EQ(p->dividerRects()[1], CGRect(0, 53, 100, 0.5));
    delete p;

    auto* titled = VazPopoverView::showPopoverAtPoint(CGPoint(160, 0), s.top(), QStringLiteral("Servers"), QStringList{}, nullptr);
    ASSERT_NE(titled->titleView(), nullptr);
    const CGSize t = titled->titleView()->frame().size();
    // The untitled empty list below is 2 high; a title adds its own height and 2 more, hence the
    // 4.
    EXPECT_EQ(titled->contentView()->frame().size(), CGSize(t.width(), t.height() + 4)) << "an empty list under a title";
    EXPECT_TRUE(titled->subviewsArray().empty());
    delete titled;

    // The typed empty vector selects the overload for views; the call above uses the one for
    // strings.
    auto* untitled = VazPopoverView::showPopoverAtPoint(CGPoint(160, 0), s.top(), QString(), std::vector<UIView*>{}, nullptr);
    EXPECT_EQ(untitled->titleView(), nullptr);
    EXPECT_EQ(untitled->contentView()->frame().size(), CGSize(0, 2));
    delete untitled;
}

TEST(Popover, TapsSelectItemsOrDismissAndTheCallbackComesOnceAfterLeaving)
{
    Stage s;
    auto rec = std::make_shared<Recorder>();
    auto* p = VazPopoverView::showPopoverAtPoint(CGPoint(160, 0), s.top(), QStringList{QStringLiteral("One"), QStringLiteral("Two")}, rec);
    // Turns null when the popover is deleted. The raw pointer must not be used after the settle()
    // that completes the dismissal.
    QPointer<VazPopoverView> alive(p);
    const CGRect content = p->contentView()->frame();
    auto* second = p->subviewsArray()[1];
    tapView(second);
    EXPECT_EQ(rec->selected, std::vector<int>{1});
    EXPECT_EQ(static_cast<UILabel*>(second)->textColor(), QColor(Qt::white)) << "the tapped item stays highlighted";
    // The item's frame is relative to the content, so the content's origin is added. One point
    // above the second item lies in the gap, where a tap must neither dismiss nor count as
    // outside.
    p->tapped(content.topLeft() + QPointF(1, second->frame().top() - 1)); // between the items
    EXPECT_EQ(rec->dismissed, 0);
    EXPECT_FALSE(p->isDismissing());

    // Three points below the tip is still short of the box, which starts 10 below the point, so
    // this tap counts as outside and dismisses.
    p->tapped(p->arrowPoint() + QPointF(0, 3)); // the arrow
    EXPECT_TRUE(p->isDismissing());
    // A second and third request while the shrink is under way; they must not start another
    // dismissal or bring the callback forward.
    p->dismiss();
    QTest::keyClick(p, Qt::Key_Escape);
    EXPECT_EQ(rec->dismissed, 0) << "only after the shrink";
    settle();
    EXPECT_EQ(rec->dismissed, 1) << "one callback for three requests";
    EXPECT_FALSE(rec->wasInSuperviewAtDismiss);
    EXPECT_TRUE(alive.isNull()) << "gone once dismissed";
}

TEST(Popover, EscapeDismissesAndNoWindowShowsNothingButStillCallsBack)
{
    {
        Stage s;
        auto rec = std::make_shared<Recorder>();
        auto* p = VazPopoverView::showPopoverAtPoint(CGPoint(160, 0), s.top(), box(50, 50), rec);
        QTest::keyClick(p, Qt::Key_Escape);
        settle();
        EXPECT_EQ(rec->dismissed, 1);
    }
    UIApplication::sharedApplication()->resetForTesting();
    auto rec = std::make_shared<Recorder>();
    UIView parent(CGRect(0, 0, 100, 100));
    auto* p = VazPopoverView::showPopoverAtPoint(CGPoint(50, 0), &parent, box(50, 50), rec);
    // The parent passed in does not become its superview when there is no window to cover.
    EXPECT_EQ(p->superview(), nullptr);
    EXPECT_FALSE(p->isAttached());
    // The caller still learns of the dismissal, and asking twice yields a single callback.
    p->dismiss();
    p->dismiss();
    settle();
    EXPECT_EQ(rec->dismissed, 1);
}

TEST(Popover, ZeroSizedTopViewAndResizeKeepItSound)
{
    Stage s;
    // Without a mask the top view keeps the zero size set next instead of being stretched again
    // with its window.
    s.top()->setAutoresizingMask(0);
    s.top()->setFrame(CGRect(0, 0, 0, 0));
    auto* p = VazPopoverView::showPopoverAtPoint(CGPoint(0, 0), s.top(), box(50, 50), nullptr);
    // The anchor is a fraction of the view's size; with a size of zero the middle is used.
    EXPECT_EQ(p->layer()->anchorPoint(), QPointF(0.5, 0.5)) << "no division by a zero size";
    delete p;

    s.top()->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    s.top()->setFrame(s.window.bounds());
    // A separate view to point into, so the test covers a point given in one view and a popover
    // laid over another.
    auto* editor = new UIView(s.top()->bounds());
    editor->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    s.top()->addSubview(editor);
    auto* shown = VazPopoverView::showPopoverAtPoint(CGPoint(160, 0), editor, box(200, 100), nullptr);
    EXPECT_EQ(shown->boxFrame().center().x(), 160);
    s.window.setFrame(CGRect(0, 0, 480, 320));
    settle();
    EXPECT_EQ(shown->frame(), CGRect(0, 0, 480, 320));
    // The point was 160 of 320, the middle, so at a width of 480 it is expected at 240. A tip kept
    // at its old coordinate would stay at 160.
    EXPECT_EQ(shown->boxFrame().center().x(), 240) << "the tip stays at the middle of the view it points into";
    EXPECT_EQ(shown->arrowPoint().x(), 240);
    delete shown;
}

TEST(Popover, StatusDecorationsFadeItemsAndHideDividers)
{
    Stage s;
    auto* p = VazPopoverView::showPopoverAtPoint(CGPoint(160, 0), s.top(), QStringLiteral("Servers"),
                                                 QStringList{QStringLiteral("A"), QStringLiteral("B")}, nullptr);
    p->showActivityIndicatorWithMessage(QStringLiteral("Finding..."));
    EXPECT_FALSE(p->showDividerRects());
    // Items are hidden by transparency and remain in the list, so they can still be reached by
    // index.
    EXPECT_EQ(p->subviewsArray()[0]->alpha(), 0);
    EXPECT_EQ(static_cast<UILabel*>(p->titleView())->text(), QStringLiteral("Finding..."));
    ASSERT_NE(p->activityIndicator(), nullptr);
    p->hideActivityIndicatorWithMessage(QStringLiteral("Done"));
    // The indicator is looked for only after pending work has run, as its removal need not be
    // finished when the call returns.
    settle();
    EXPECT_EQ(p->activityIndicator(), nullptr);
    delete p;

    auto* plain = VazPopoverView::showPopoverAtPoint(CGPoint(160, 0), s.top(), box(80, 80), nullptr);
    // Compared as a difference, so the test doesn't depend on how many views the content starts
    // with.
    const size_t before = plain->contentView()->subviews().size();
    plain->showSuccess();
    EXPECT_TRUE(plain->showDividerRects()) << "no items: only the decoration is added";
    EXPECT_EQ(plain->contentView()->subviews().size(), before + 1);
    delete plain;
}

TEST(Popover, ErrorAndSuccessShowTheirIconsInA40PointFrame)
{
    Stage s;
    struct Case {
        const char* name;
        bool success, titled;
        QRgb colour; // what the icon is mostly
    };
    for (const Case& c : {Case{"success", true, false, qRgb(52, 168, 83)}, Case{"error", false, false, qRgb(214, 48, 49)},
                          Case{"error under a title", false, true, qRgb(214, 48, 49)}}) {
        SCOPED_TRACE(c.name);
        const UIImage icon = UIImage::imageNamed(QString::fromLatin1(c.success ? "success" : "error"));
        ASSERT_FALSE(icon.isNull()) << "ours, as a resource";
        EXPECT_EQ(icon.size(), CGSize(40, 40));
        // The size is in points: 40x40 at scale 2 is a picture of 80x80 pixels.
        EXPECT_EQ(icon.scale(), 2.0) << "the 2x picture when there is one";
        // The untitled content is 121x81 on purpose. Its centre is (60.5, 40.5), so the icon's
        // frame starts at (40.5, 20.5), which rounding would change. Under a title the icon sits
        // 20 lower.
        auto* p = c.titled ? VazPopoverView::showPopoverAtPoint(CGPoint(160, 0), s.top(), QStringLiteral("Server"),
                                                               QStringList{QStringLiteral("A"), QStringLiteral("B")}, nullptr)
                           : VazPopoverView::showPopoverAtPoint(CGPoint(160, 0), s.top(), box(121, 81), nullptr);
        const auto before = p->contentView()->subviews();
        c.success ? p->showSuccess() : p->showError();
        settle();
        const auto after = p->contentView()->subviews();
        ASSERT_EQ(after.size(), before.size() + 1);
        // The decoration is expected as the last subview, the topmost one; the cast gives null if
        // something else was added there.
        auto* iv = qobject_cast<UIImageView*>(after.back());
        ASSERT_NE(iv, nullptr);
        const CGRect b = p->contentView()->bounds();
        // Not floored: a content of odd size puts it on a half point.
        EXPECT_EQ(iv->frame(), CGRect(b.center().x() - 20, b.center().y() - 20 + (c.titled ? 20 : 0), 40, 40));
        EXPECT_EQ(iv->alpha(), 1);
        const QImage shot = grabView(iv);
        // An exact match, alpha included: qRgb gives a fully opaque colour, so an icon still
        // fading in would not pass.
        EXPECT_EQ(shot.pixel(20, 8), c.colour) << "the icon is drawn";
        delete p;
    }
}

TEST(Popover, PaintsABlackBoxWithTheArrowOverTheScreen)
{
    Stage s;
    // White behind a black box, so that each sampled point can be told apart by brightness.
    s.top()->setBackgroundColor(Qt::white);
    auto* content = box(200, 100);
    auto* p = VazPopoverView::showPopoverAtPoint(CGPoint(160, 0), s.top(), content, nullptr);
    settle();
    const QImage shot = grabView(s.top());
    saveScreenshotIfAsked(shot, QStringLiteral("popover"));
    // The box spans x 58 to 262 and y 10 to 114. So (160, 60) is inside it, (160, 7) is in the 10
    // points of arrow above it, and (20, 300) is well outside. The limits 60 and 240 leave room
    // for blended edges.
    EXPECT_EQ(shot.pixelColor(160, 60).value(), 0) << "the box is black";
    EXPECT_LT(shot.pixelColor(160, 7).value(), 60) << "the arrow near its tip";
    EXPECT_GT(shot.pixelColor(20, 300).value(), 240) << "the screen beneath shows around it";
    delete p;
}

} // namespace
} // namespace quovan
