#pragma once
// The bar of tabs at the bottom of a tab bar controller.
#include "platform/ui/UITabBarItem.h"
#include "platform/ui/UIView.h"

namespace quovan {

class UITabBar : public UIView {
    Q_OBJECT
public:
    UITabBar();
    static constexpr double height = 49;
    void setItems(const std::vector<UITabBarItem*>& items, const std::vector<QString>& fallbackTitles);
    void setSelectedIndex(int index);
    int selectedIndex() const { return selected_; }
    int count() const { return int(items_.size()); }
    QString titleAt(int index) const;
    UIImage imageAt(int index) const;
    CGRect rectForItem(int index) const;
    std::function<void(int)> onSelect;

protected:
    void drawRect(const CGRect& rect) override;
    // Reached by Tab: Left and Right choose the tab beside, as a tap would.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::vector<QPointer<UITabBarItem>> items_;
    std::vector<QString> fallback_;
    std::vector<QMetaObject::Connection> connections_;
    int selected_ = -1;
};

} // namespace quovan
