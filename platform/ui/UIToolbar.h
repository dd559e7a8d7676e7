#pragma once
// A bar of items (buttons, spaces, custom views), laid out left to right;
// flexible spaces share what is left.
#include "platform/ui/UIBarButtonItemView.h"
#include "platform/ui/UIView.h"

namespace quovan {

class UIToolbar : public UIView {
    Q_OBJECT
public:
    explicit UIToolbar(const CGRect& frame = CGRect(0, 0, 320, 44));
    const std::vector<UIBarButtonItemPtr>& items() const { return items_; }
    void setItems(std::vector<UIBarButtonItemPtr> items, bool animated = false);
    void setTintColor(const QColor& c);
    UIBarButtonItemView* viewForItem(const UIBarButtonItem* item) const;
    CGSize sizeThatFits(const CGSize& size) const override { return CGSize(size.width() > 0 ? size.width() : frame().width(), 44); }
    void layoutSubviews() override;

protected:
    void drawRect(const CGRect& rect) override;

private:
    std::vector<UIBarButtonItemPtr> items_;
    std::vector<UIBarButtonItemView*> views_;
    QColor tint_;
};

} // namespace quovan
