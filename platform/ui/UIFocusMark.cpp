#include "platform/ui/UIFocusMark.h"
#include "platform/ui/CGContext.h"
#include <QKeyEvent>

namespace quovan {

void drawFocusMark(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(UIColor::tintColor(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    painter.restore();
}

bool handlePressKey(QKeyEvent* event, const std::function<void()>& press)
{
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!plain || (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter))
        return false;
    event->accept();
    if (!event->isAutoRepeat())
        press();
    return true;
}

std::optional<int> handleSideKey(QKeyEvent* event)
{
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!plain || (key != Qt::Key_Left && key != Qt::Key_Right))
        return std::nullopt;
    event->accept();
    if (event->isAutoRepeat())
        return 0;
    return key == Qt::Key_Right ? 1 : -1;
}

UIFocusMarkView::UIFocusMarkView()
{
    setUserInteractionEnabled(false);
    setFocusPolicy(Qt::NoFocus);
}

void UIFocusMarkView::drawRect(const CGRect& rect) { drawFocusMark(UIGraphicsGetCurrentContext()->painter(), rect); }

} // namespace quovan
