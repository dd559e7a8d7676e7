#include "platform/ui/UIControl.h"
#include "platform/ui/UIFocusMark.h"
#include "platform/ui/UIViewController.h"
#include <QMouseEvent>

namespace quovan {

UIControl::UIControl(const CGRect& frame) : UIView(frame) {}

void UIControl::addTarget(Action action, unsigned events)
{
    if (action && events)
        targets_.emplace_back(events, std::move(action));
}

void UIControl::sendActionsForControlEvents(unsigned events)
{
    const auto targets = targets_; // an action may change the targets or remove the control
    QPointer<UIControl> self(this);
    for (const auto& [mask, action] : targets) {
        if (!self)
            return;
        if (mask & events)
            action(this);
    }
}

void UIControl::setEnabled(bool enabled)
{
    enabled_ = enabled;
    update();
}

void UIControl::setSelected(bool selected)
{
    selected_ = selected;
    update();
}

void UIControl::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    update();
}

unsigned UIControl::state() const
{
    unsigned s = UIControlStateNormal;
    if (highlighted_)
        s |= UIControlStateHighlighted;
    if (!enabled_)
        s |= UIControlStateDisabled;
    if (selected_)
        s |= UIControlStateSelected;
    return s;
}

void UIControl::userTouchUpInside()
{
    QPointer<UIControl> self(this);
    const QString segue = segue_;
    sendActionsForControlEvents(UIControlEventTouchUpInside);
    if (!self || segue.isEmpty())
        return;
    if (UIViewController* vc = nearestViewController(); vc && vc->shouldPerformSegueWithIdentifier(segue, this))
        vc->performSegueWithIdentifier(segue, this);
}

void UIControl::paintEvent(QPaintEvent* event)
{
    UIView::paintEvent(event);
    if (hasFocus()) {
        QPainter p(this);
        drawFocusMark(p, QRectF(rect()));
    }
}

void UIControl::focusInEvent(QFocusEvent* event)
{
    UIView::focusInEvent(event);
    update();
}

void UIControl::focusOutEvent(QFocusEvent* event)
{
    UIView::focusOutEvent(event);
    update();
}

void UIControl::mousePressEvent(QMouseEvent* event)
{
    if (!tracksTouches() || !enabled_ || event->button() != Qt::LeftButton) {
        UIView::mousePressEvent(event);
        return;
    }
    setHighlighted(true);
    event->accept();
    sendActionsForControlEvents(UIControlEventTouchDown);
}

void UIControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!tracksTouches() || !enabled_ || event->button() != Qt::LeftButton) {
        UIView::mouseReleaseEvent(event);
        return;
    }
    const bool wasDown = isHighlighted();
    setHighlighted(false);
    event->accept();
    if (wasDown && rect().contains(event->position().toPoint()))
        userTouchUpInside();
}

} // namespace quovan
