#include "platform/ui/UIMenuController.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIView.h"
#include <QMenu>

namespace quovan {

UIMenuController* UIMenuController::sharedMenuController()
{
    static UIMenuController* menu = new UIMenuController;
    return menu;
}

void UIMenuController::setTargetRect(const CGRect& rect, UIView* inView)
{
    target_ = rect;
    view_ = inView;
}

std::vector<UIMenuItem> UIMenuController::currentItems() const
{
    std::vector<UIMenuItem> items;
    if (UIView* r = UIView::currentFirstResponder(); r && r->canPerformCopy()) {
        QPointer<UIView> target(r);
        items.push_back({localizedString(QStringLiteral("Copy")), [target]() {
                             if (target)
                                 target->copy();
                         }});
    }
    items.insert(items.end(), items_.begin(), items_.end());
    return items;
}

QStringList UIMenuController::visibleTitles() const
{
    QStringList titles;
    if (isMenuVisible())
        for (const UIMenuItem& i : currentItems())
            titles << i.title;
    return titles;
}

bool UIMenuController::isMenuVisible() const { return menu_ && menu_->isVisible(); }

void UIMenuController::setMenuVisible(bool visible, bool)
{
    if (menu_) {
        menu_->hide();
        menu_->deleteLater();
        menu_ = nullptr;
    }
    if (!visible)
        return;
    const auto items = currentItems();
    if (items.empty())
        return;
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const UIMenuItem& i : items) {
        auto action = i.action;
        menu->addAction(i.title, menu, [action]() {
            if (action)
                action();
        });
    }
    menu_ = menu;
    QPoint at = view_ ? view_->mapToGlobal(QPointF(target_.center().x(), target_.top()).toPoint()) : QPoint();
    menu->popup(at);
}

bool UIMenuController::chooseItem(const QString& title)
{
    for (const UIMenuItem& i : currentItems())
        if (i.title == title) {
            setMenuVisible(false);
            if (i.action)
                i.action();
            return true;
        }
    return false;
}

} // namespace quovan
