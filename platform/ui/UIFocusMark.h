#pragma once
// The mark of the widget that has the keyboard: a tinted outline. Controls
// that paint themselves draw it last; a list, whose rows cover it, lays a
// mark view over them.
#include "platform/ui/UIView.h"
#include <QPainter>

namespace quovan {

void drawFocusMark(QPainter& painter, const QRectF& rect);

// Takes no clicks; draws the mark along its bounds.
class UIFocusMarkView : public UIView {
    Q_OBJECT
public:
    UIFocusMarkView();

protected:
    void drawRect(const CGRect& rect) override;
};

} // namespace quovan
