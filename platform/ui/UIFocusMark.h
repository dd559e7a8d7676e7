#pragma once
// The mark of the widget that has the keyboard: a tinted outline. Controls
// that paint themselves draw it last; a list, whose rows cover it, lays a
// mark view over them.
#include "platform/ui/UIView.h"
#include <QPainter>
#include <functional>
#include <optional>

class QKeyEvent;

namespace quovan {

void drawFocusMark(QPainter& painter, const QRectF& rect);

// Space, Return and Enter press a focused button (a held key presses once);
// false, and the event left alone, for any other key.
bool handlePressKey(QKeyEvent* event, const std::function<void()>& press);

// Left and Right choose the item beside: -1 or +1, and 0 for a held key,
// which chooses once (the event accepted in each case); nullopt, and the
// event left alone, for any other key.
std::optional<int> handleSideKey(QKeyEvent* event);

// Takes no clicks; draws the mark along its bounds.
class UIFocusMarkView : public UIView {
    Q_OBJECT
public:
    UIFocusMarkView();

protected:
    void drawRect(const CGRect& rect) override;
};

} // namespace quovan
