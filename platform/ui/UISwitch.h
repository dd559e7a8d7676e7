#pragma once
// An on/off switch; a tap flips it and sends ValueChanged; setOn never does.
#include "platform/ui/UIControl.h"

namespace quovan {

class UISwitch : public UIControl {
    Q_OBJECT
public:
    explicit UISwitch(const CGRect& frame = CGRect());
    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    QColor onTintColor() const { return onTint_; }
    void setOnTintColor(const QColor& c);
    CGSize sizeThatFits(const CGSize&) const override { return CGSize(51, 31); }

protected:
    void drawRect(const CGRect& rect) override;
    bool tracksTouches() const override { return true; }
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Space or Return turns it as a click does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void userToggle();
    bool on_ = false;
    QColor onTint_;
};

} // namespace quovan
