#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

namespace quovan {

UIKeyboard* UIKeyboard::shared()
{
    static UIKeyboard* keyboard = new UIKeyboard;
    return keyboard;
}

UIKeyboardInfo UIKeyboard::infoFor(UIView* input, bool showing) const
{
    CGRect area = UIScreen::mainScreen()->bounds();
    if (input && input->window())
        area = input->window()->bounds();
    const double h = height;
    const CGRect on(0, area.height() - h, area.width(), h);
    const CGRect off(0, area.height(), area.width(), h);
    return UIKeyboardInfo{showing ? off : on, showing ? on : off, 0.25};
}

void UIKeyboard::inputDidBeginEditing(UIView* input)
{
    ++generation_;
    if (shown_)
        return;
    shown_ = true;
    const UIKeyboardInfo info = infoFor(input, true);
    Q_EMIT keyboardWillShow(info);
    Q_EMIT keyboardDidShow(info);
}

void UIKeyboard::inputDidEndEditing(UIView* input)
{
    // Focus may be moving to another text input: decide once the event is over.
    const int generation = ++generation_;
    const UIKeyboardInfo info = infoFor(input, false);
    QMetaObject::invokeMethod(this, [this, generation, info]() {
        if (generation != generation_ || !shown_)
            return;
        shown_ = false;
        Q_EMIT keyboardWillHide(info);
        Q_EMIT keyboardDidHide(info);
    }, Qt::QueuedConnection);
}

} // namespace quovan
