#pragma once
// A transparent overlay over the window's first subview that shows a content
// view next to a point, with no box or arrow of its own: it zooms in from the
// point, leaves clicks inside the content to the content's controls and
// closes on a click anywhere else (or Escape), telling its delegate once it
// has shrunk away and left the window.
#include "toolkit/ui/VazOverlayView.h"

#include <QPointer>
#include <memory>

namespace quovan {

class VazPopoverMenu;

class VazPopoverMenuDelegate {
public:
    virtual ~VazPopoverMenuDelegate() = default;
    // Never sent by the menu; kept for delegates that implement it.
    virtual void popoverMenuDidSelectItemAtIndex(VazPopoverMenu* menu, int index) {}
    // The shrink has ended and the menu has left its superview.
    virtual void popoverMenuDidDismiss(VazPopoverMenu* menu) {}
};

class VazPopoverMenu : public VazOverlayView {
    Q_OBJECT
public:
    static constexpr double kShowSeconds = 0.2;
    static constexpr double kSettleSeconds = 0.08;
    static constexpr double kDismissSeconds = 0.3;

    // Shows the content next to the point (in view's coordinates) and sets
    // the delegate (held strongly until the dismissal has been told). Null
    // when there is no window view to cover: nothing is shown then.
    static QPointer<VazPopoverMenu> showPopoverMenuAtPoint(const CGPoint& point, UIView* view, UIView* content,
                                                           std::shared_ptr<VazPopoverMenuDelegate> delegate);

    VazPopoverMenu();
    ~VazPopoverMenu() override;

    // Places the content and zooms in; false (nothing shown) without a
    // window view to cover.
    bool showAtPoint(const CGPoint& point, UIView* view, UIView* content);
    // A tap at a point of the menu: outside the content it dismisses.
    void tapped(const CGPoint& point);
    // Shrinks, leaves the window and tells the delegate; later calls (a
    // click during the shrink) do nothing.
    void dismiss();

    UIView* contentView() const { return contentView_; }
    void setContentView(UIView* view) { contentView_ = view; }
    std::shared_ptr<VazPopoverMenuDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<VazPopoverMenuDelegate> delegate) { delegate_ = std::move(delegate); }

    CGRect boxFrame() const { return boxFrame_; }
    CGPoint arrowPoint() const { return arrowPoint_; }
    bool above() const { return above_; }
    UIView* parentView() const { return parentView_; }
    bool isDismissing() const { return dismissing_; }

    // The content's frame for a content size next to a point, in a top
    // view's bounds; sets above.
    static CGRect placement(const CGPoint& point, const CGSize& contentSize, const CGRect& bounds, bool* above);

    // Where a resize leaves the content: placed as when shown, then moved
    // up (or to the top) when it would run past the bottom; one wider than
    // the bounds starts at their left.
    static CGRect placementInside(const CGPoint& point, const CGSize& contentSize, const CGRect& bounds, bool* above);

protected:
    void escapePressed() override { dismiss(); }
    // The window changed size: the content is placed again next to the
    // point, inside the window.
    void coveredViewDidResize(const CGSize& oldSize) override;

private:
    void finishDismissal();
    // Puts the content next to arrowPoint (kept inside the top view when asked).
    void place(bool keepInside);

    CGRect boxFrame_;
    CGPoint arrowPoint_;
    bool above_ = false;
    bool dismissing_ = false;
    std::shared_ptr<VazPopoverMenuDelegate> delegate_;
    QPointer<UIView> parentView_;
    QPointer<UIView> contentView_;
};

} // namespace quovan
