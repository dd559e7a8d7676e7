#include "toolkit/ui/VazPopoverMenu.h"

#include <cmath>

namespace quovan {

QPointer<VazPopoverMenu> VazPopoverMenu::showPopoverMenuAtPoint(const CGPoint& point, UIView* view, UIView* content,
                                                                 std::shared_ptr<VazPopoverMenuDelegate> delegate)
{
    auto* menu = new VazPopoverMenu;
    if (!menu->showAtPoint(point, view, content)) {
        delete menu;
        return nullptr;
    }
    menu->setDelegate(std::move(delegate));
    return menu;
}

VazPopoverMenu::VazPopoverMenu() { setBackgroundColor(UIColor::clearColor()); }

VazPopoverMenu::~VazPopoverMenu()
{
    // The content belongs to its own screen, not to the menu.
    if (contentView_ && contentView_->superview() == this)
        contentView_->removeFromSuperview();
}

CGRect VazPopoverMenu::placement(const CGPoint& point, const CGSize& size, const CGRect& b, bool* above)
{
    const double cw = size.width(), ch = size.height();
    double x = std::floor(point.x() - cw * 0.5);
    if (x < b.left())
        x = b.left();
    else if (b.right() < x + cw)
        x = b.right() - cw;
    double y;
    const bool up = !(point.y() - ch - 50 < b.top());
    y = up ? point.y() - ch : point.y();
    if (above)
        *above = up;
    return CGRect(x, y, cw, ch);
}

bool VazPopoverMenu::showAtPoint(const CGPoint& point, UIView* view, UIView* content)
{
    contentView_ = content;
    parentView_ = view;
    if (!attachToCoveredView())
        return false;
    UIView* top = topView();
    rememberShownPoint(point, view);
    arrowPoint_ = view ? view->convertPointToView(point, top) : point;
    place(false);
    if (content)
        addSubview(content);
    addTapGestureRecognizer([this](CGPoint p) { tapped(p); });

    setAlpha(0);
    setTransform(CGAffineTransformMakeScale(0.1, 0.1));
    QPointer<VazPopoverMenu> self(this);
    UIView::animateWithDuration(
        kShowSeconds, 0, 0,
        [self] {
            self->setAlpha(1);
            self->setTransform(CGAffineTransformMakeScale(1.05, 1.05));
        },
        [self](bool) {
            if (!self || self->dismissing_)
                return;
            UIView::animateWithDuration(kSettleSeconds, 0, 0, [self] { self->setTransform(CGAffineTransform()); }, {});
        });
    takeKeyboard();
    return true;
}

CGRect VazPopoverMenu::placementInside(const CGPoint& point, const CGSize& size, const CGRect& b, bool* above)
{
    CGRect f = placement(point, size, b, above);
    // Wider than the window: its start shows.
    if (f.width() > b.width())
        f.moveLeft(b.left());
    if (f.bottom() > b.bottom())
        f.moveTop(std::max(b.top(), b.bottom() - f.height()));
    return f;
}

void VazPopoverMenu::place(bool keepInside)
{
    const CGRect b = topView()->bounds();
    const CGSize size = contentView_ ? contentView_->frame().size() : CGSize(0, 0);
    boxFrame_ = keepInside ? placementInside(arrowPoint_, size, b, &above_) : placement(arrowPoint_, size, b, &above_);
    if (contentView_)
        contentView_->setFrame(boxFrame_);
    // Zoom about the point; a top view without size zooms about its middle.
    layer()->setAnchorPoint(b.width() > 0 && b.height() > 0 ? QPointF(arrowPoint_.x() / b.width(), arrowPoint_.y() / b.height())
                                                            : QPointF(0.5, 0.5));
    setNeedsDisplay();
}

void VazPopoverMenu::coveredViewDidResize(const CGSize&)
{
    UIView* top = topView();
    if (dismissing_ || !top)
        return;
    // The view the point was given in has been laid out for the new size.
    UIView* view = parentView_;
    arrowPoint_ = view ? view->convertPointToView(shownPointNow(view), top) : shownPointNow(nullptr);
    place(true);
}

void VazPopoverMenu::tapped(const CGPoint& point)
{
    if (dismissing_)
        return;
    const CGRect content = contentView_ ? contentView_->frame() : CGRect(boxFrame_.topLeft(), CGSize(0, 0));
    if (!content.contains(point) || content.isEmpty())
        dismiss();
}

void VazPopoverMenu::dismiss()
{
    if (dismissing_)
        return;
    dismissing_ = true;
    beginClosing();
    QPointer<VazPopoverMenu> self(this);
    UIView::animateWithDuration(
        kDismissSeconds, 0, 0,
        [self] {
            self->setAlpha(0.1);
            self->setTransform(CGAffineTransformMakeScale(0.1, 0.1));
        },
        [self](bool) {
            if (self)
                self->finishDismissal();
        });
}

void VazPopoverMenu::finishDismissal()
{
    detachFromCoveredView();
    // The delegate may drop its last reference to the menu here.
    std::shared_ptr<VazPopoverMenuDelegate> delegate = std::move(delegate_);
    delegate_.reset();
    if (delegate)
        delegate->popoverMenuDidDismiss(this);
    if (contentView_ && contentView_->superview() == this)
        contentView_->removeFromSuperview();
    deleteLater();
}

} // namespace quovan
