#include "platform/ui/UIFocusMark.h"
#include "platform/ui/CGContext.h"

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

UIFocusMarkView::UIFocusMarkView()
{
    setUserInteractionEnabled(false);
    setFocusPolicy(Qt::NoFocus);
}

void UIFocusMarkView::drawRect(const CGRect& rect) { drawFocusMark(UIGraphicsGetCurrentContext()->painter(), rect); }

} // namespace quovan
