#pragma once
// Keyboard will-show / will-hide notifications. A desktop has no on-screen
// keyboard: a text input taking the focus announces one of no height at the
// bottom of its window (so nothing shrinks for it), and losing the focus (to
// anything but another text input) hides it.
#include "platform/ui/UIKitTypes.h"
#include <QObject>

namespace quovan {

struct UIKeyboardInfo {
    CGRect frameBegin; // in window coordinates
    CGRect frameEnd;
    double animationDuration = 0.25;
};

class UIKeyboard : public QObject {
    Q_OBJECT
public:
    static UIKeyboard* shared();
    // What the announced keyboard covers.
    static constexpr double height = 0;

    bool isShown() const { return shown_; }
    // Called by text inputs.
    void inputDidBeginEditing(class UIView* input);
    void inputDidEndEditing(class UIView* input);

Q_SIGNALS:
    void keyboardWillShow(const quovan::UIKeyboardInfo& info);
    void keyboardDidShow(const quovan::UIKeyboardInfo& info);
    void keyboardWillHide(const quovan::UIKeyboardInfo& info);
    void keyboardDidHide(const quovan::UIKeyboardInfo& info);

private:
    UIKeyboardInfo infoFor(class UIView* input, bool showing) const;
    bool shown_ = false;
    int generation_ = 0;
};

} // namespace quovan
