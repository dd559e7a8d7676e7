#pragma once
// The edit menu: Copy (for a first responder that can copy) and custom
// items, shown by a target rectangle. Non-blocking.
#include "platform/ui/UIKitTypes.h"
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QMenu;

namespace quovan {

class UIView;

struct UIMenuItem {
    QString title;
    std::function<void()> action;
};

class UIMenuController : public QObject {
    Q_OBJECT
public:
    static UIMenuController* sharedMenuController();
    void setTargetRect(const CGRect& rect, UIView* inView);
    void setMenuItems(std::vector<UIMenuItem> items) { items_ = std::move(items); }
    bool isMenuVisible() const;
    void setMenuVisible(bool visible, bool animated = false);
    // The titles the menu shows now (Copy first when it applies).
    QStringList visibleTitles() const;
    // What choosing the item with that title does; false when there is none.
    bool chooseItem(const QString& title);

private:
    std::vector<UIMenuItem> currentItems() const;
    CGRect target_;
    QPointer<UIView> view_;
    std::vector<UIMenuItem> items_;
    QPointer<QMenu> menu_;
};

} // namespace quovan
