#pragma once
// How a bar shows one bar button item: its title or image, tinted, tappable.
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIView.h"

namespace quovan {

class UIBarButtonItemView : public UIView {
    Q_OBJECT
public:
    // onTap runs instead of the item's own action (the back button).
    explicit UIBarButtonItemView(UIBarButtonItemPtr item, std::function<void()> onTap = {});
    const UIBarButtonItemPtr& item() const { return item_; }
    QString text() const;
    CGSize sizeThatFits(const CGSize& size) const override;
    void setTintColor(const QColor& c)
    {
        tint_ = c;
        update();
    }
    void setBackStyle(bool back) { back_ = back; }
    bool isBackStyle() const { return back_; }
    // What a click does (nothing while the item is disabled).
    void press();

protected:
    void drawRect(const CGRect& rect) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    UIBarButtonItemPtr item_;
    std::function<void()> onTap_;
    QColor tint_;
    bool back_ = false;
};

} // namespace quovan
