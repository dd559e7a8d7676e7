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
    arrowPoint_ = view ? view->convertPointToView(point, top) : point;
    const CGRect b = top->bounds();
    const CGSize size = content ? content->frame().size() : CGSize(0, 0);
    boxFrame_ = placement(arrowPoint_, size, b, &above_);
    if (content) {
        content->setFrame(boxFrame_);
        addSubview(content);
    }
    // Zoom about the point; a top view without size zooms about its middle.
    const QPointF anchor = b.width() > 0 && b.height() > 0 ? QPointF(arrowPoint_.x() / b.width(), arrowPoint_.y() / b.height())
                                                           : QPointF(0.5, 0.5);
    layer()->setAnchorPoint(anchor);
    setNeedsDisplay();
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
