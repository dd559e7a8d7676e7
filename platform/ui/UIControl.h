#pragma once
// A view that sends actions to targets for control events. Actions follow
// the user's touches only: a value set by code never sends one.
#include "platform/ui/UIView.h"
#include <functional>
#include <vector>

namespace quovan {

class UIControl : public UIView {
    Q_OBJECT
public:
    using Action = std::function<void(UIControl* sender)>;
    explicit UIControl(const CGRect& frame = CGRect());

    void addTarget(Action action, unsigned events);
    // target->method(sender) (sender: the control, as the screen's action wants it).
    template <class T, class Arg>
    void addTarget(T* target, void (T::*method)(Arg*), unsigned events)
    {
        addTarget([target, method](UIControl* s) { (target->*method)(s); }, events);
    }
    void removeAllTargets() { targets_.clear(); }
    void sendActionsForControlEvents(unsigned events);
    // A segue performed on the nearest view controller after a touch up inside.
    void setSegueIdentifier(const QString& identifier) { segue_ = identifier; }

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    unsigned state() const;

protected:
    // For subclasses: a user tap ended inside (sends TouchUpInside and the segue).
    void userTouchUpInside();
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A control that has the keyboard is marked.
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Whether plain press/release makes a touch up inside (subclasses that handle mouse themselves say no).
    virtual bool tracksTouches() const { return true; }

private:
    std::vector<std::pair<unsigned, Action>> targets_;
    QString segue_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
};

} // namespace quovan
