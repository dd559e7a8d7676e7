#include "platform/ui/UISwitch.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/UIFocusMark.h"
#include <QKeyEvent>
#include <QMouseEvent>

namespace quovan {

UISwitch::UISwitch(const CGRect& frame)
    : UIControl(CGRect(frame.topLeft(), CGSize(51, 31))), onTint_(UIColor::colorWithRed(0.3, 0.85, 0.39, 1))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void UISwitch::setOn(bool on, bool)
{
    on_ = on;
    update();
}

void UISwitch::setOnTintColor(const QColor& c)
{
    onTint_ = c;
    update();
}

void UISwitch::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasDown = isHighlighted();
    if (isEnabled() && wasDown && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        userToggle();
    UIControl::mouseReleaseEvent(event);
}

void UISwitch::keyPressEvent(QKeyEvent* event)
{
    if (!handlePressKey(event, [this] {
            if (isEnabled())
                userToggle();
        }))
        UIControl::keyPressEvent(event);
}

void UISwitch::userToggle()
{
    on_ = !on_;
    update();
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISwitch::drawRect(const CGRect& rect)
{
    QPainter& p = UIGraphicsGetCurrentContext()->painter();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(1, 1, 49, 29);
    QColor trackColor = on_ ? onTint_ : UIColor::colorWithWhite(0.9, 1);
    if (!isEnabled())
        trackColor.setAlphaF(0.5f);
    p.setPen(on_ ? Qt::NoPen : QPen(UIColor::colorWithWhite(0.85, 1), 1));
    p.setBrush(trackColor);
    p.drawRoundedRect(track, 14.5, 14.5);
    const QRectF knob(on_ ? 21.5 : 2.5, 2.5, 26, 26);
    p.setPen(QPen(UIColor::colorWithWhite(0, 0.12), 0.5));
    p.setBrush(UIColor::whiteColor());
    p.drawEllipse(knob);
}

} // namespace quovan
