#include "platform/ui/UIKeyNavigation.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIBarButtonItemView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIOverlayInputGuard.h"
#include "platform/ui/UIPageViewController.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIWindow.h"
#include <QApplication>
#include <QScrollBar>
#include <algorithm>

namespace quovan {

namespace {

// The screen shown inside a container stack (a stack's top, a tab bar's tab).
UIViewController* shownLeaf(UIViewController* c)
{
    while (c) {
        UIViewController* inner = nullptr;
        if (auto* nav = qobject_cast<UINavigationController*>(c))
            inner = nav->topViewController();
        else if (auto* tabs = qobject_cast<UITabBarController*>(c))
            inner = tabs->selectedViewController();
        if (!inner)
            break;
        c = inner;
    }
    return c;
}

bool isOnItsWayOut(const UIViewController* c)
{
    return c->appearance() == UIViewController::Appearance::Disappearing ||
           c->appearance() == UIViewController::Appearance::Disappeared;
}

bool shown(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

enum class CloseKind { None, Cancel, Done };

CloseKind closeKindOfTitle(const QString& title)
{
    if (title == localizedString(QStringLiteral("Cancel")) || title == localizedString(QStringLiteral("Close")))
        return CloseKind::Cancel;
    if (title == localizedString(QStringLiteral("Done")))
        return CloseKind::Done;
    return CloseKind::None;
}

CloseKind closeKindOf(const UIBarButtonItem& item)
{
    if (item.systemItem() == UIBarButtonSystemItemCancel)
        return CloseKind::Cancel;
    if (item.systemItem() == UIBarButtonSystemItemDone)
        return CloseKind::Done;
    return item.systemItem() < 0 ? closeKindOfTitle(item.title()) : CloseKind::None;
}

// Presses the modal's Cancel or close button, else its Done; false without one.
bool pressCloseButton(UIView* scope)
{
    for (CloseKind wanted : {CloseKind::Cancel, CloseKind::Done}) {
        for (QWidget* w : scope->findChildren<QWidget*>()) {
            if (!shown(w))
                continue;
            if (auto* bar = qobject_cast<UIBarButtonItemView*>(w); bar && bar->item()->isEnabled() &&
                                                                    closeKindOf(*bar->item()) == wanted) {
                bar->press();
                return true;
            }
            if (auto* button = qobject_cast<UIButton*>(w); button && button->isEnabled() &&
                                                           closeKindOfTitle(button->currentTitle()) == wanted) {
                button->press();
                return true;
            }
        }
    }
    return false;
}

// The Back button of the deepest navigation bar shown in the scope.
UIBarButtonItemView* shownBackButton(UIView* scope)
{
    UIBarButtonItemView* back = nullptr;
    for (UINavigationBar* bar : scope->findChildren<UINavigationBar*>())
        if (shown(bar) && shown(bar->backButton()))
            back = bar->backButton();
    return back;
}

UIPageViewController* pagerOf(UIViewController* c)
{
    for (const UIViewControllerPtr& child : c->childViewControllers()) {
        if (auto* pager = qobject_cast<UIPageViewController*>(child.get()); pager && pager->isViewLoaded() && shown(pager->view()))
            return pager;
        if (UIPageViewController* inner = pagerOf(child.get()))
            return inner;
    }
    return nullptr;
}

} // namespace

UIViewController* topPresentedController(const UIWindow* window)
{
    UIViewController* c = window ? window->rootViewController() : nullptr;
    while (c && c->presentedViewController())
        c = c->presentedViewController();
    return c;
}

bool handleNavigationKey(UIWindow* window, QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool escape = event->key() == Qt::Key_Escape && mods == Qt::NoModifier;
    const bool altLeft = event->key() == Qt::Key_Left && mods == Qt::AltModifier;
    if (!escape && !altLeft)
        return false;
    // An alert, sheet or popover answers its own keys.
    if (UIOverlayInputGuard::topmostOverlay())
        return false;
    UIViewController* top = topPresentedController(window);
    if (!top || !top->isViewLoaded() || !top->view()->isVisible())
        return false;
    // A held key goes back once; a key on a screen going away reaches nothing.
    if (event->isAutoRepeat() || isOnItsWayOut(top) || isOnItsWayOut(shownLeaf(top)))
        return true;
    if (UIBarButtonItemView* back = shownBackButton(top->view())) {
        back->press();
        return true;
    }
    if (escape && top->presentingViewController())
        return pressCloseButton(top->view());
    return false;
}

bool moveFocusInTopScreen(UIWindow* window, bool next)
{
    UIViewController* top = topPresentedController(window);
    if (!top || !top->isViewLoaded())
        return false;
    UIView* scope = top->view();
    std::vector<QWidget*> stops;
    for (QWidget* w : scope->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) && shown(w) && !qobject_cast<QScrollBar*>(w))
            stops.push_back(w);
    if (stops.empty())
        return false;
    // Reading order: top to bottom, then left to right.
    auto at = [window](const QWidget* w) { return w->mapTo(window, QPoint(0, 0)); };
    std::stable_sort(stops.begin(), stops.end(), [&](const QWidget* a, const QWidget* b) {
        const QPoint pa = at(a), pb = at(b);
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QWidget* focus = QApplication::focusWidget();
    const auto it = std::find(stops.begin(), stops.end(), focus);
    QWidget* to = nullptr;
    if (it == stops.end())
        to = next ? stops.front() : stops.back();
    else if (next)
        to = it + 1 == stops.end() ? stops.front() : *(it + 1);
    else
        to = it == stops.begin() ? stops.back() : *(it - 1);
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void releaseKeyboardFrom(UIView* leaving)
{
    if (!leaving)
        return;
    for (QWidget* f : {QApplication::focusWidget(), leaving->window() ? leaving->window()->focusWidget() : nullptr})
        if (f && (f == leaving || leaving->isAncestorOf(f)))
            f->clearFocus();
}

void giveKeyboardToTopScreen(UIWindow* window)
{
    if (!window || !window->isVisible() || UIOverlayInputGuard::topmostOverlay())
        return;
    UIViewController* top = topPresentedController(window);
    UIViewController* leaf = shownLeaf(top);
    if (!leaf || !leaf->isViewLoaded() || !leaf->view()->isVisible())
        return;
    UIView* screen = leaf->view();
    QWidget* focus = window->focusWidget();
    if (focus && focus->isVisible() && (focus == screen || screen->isAncestorOf(focus)))
        return; // the screen gave it to a control of its own
    if (qobject_cast<UITabBar*>(focus) && focus->isVisible())
        return; // a tab chosen by its keys: the bar keeps them for the next

    QWidget* home = nullptr;
    if (qobject_cast<UITableView*>(screen))
        home = screen;
    for (UITableView* t : screen->findChildren<UITableView*>())
        if (!home && shown(t))
            home = t;
    if (!home)
        if (UIPageViewController* pager = pagerOf(leaf))
            home = pager->view();
    // Without one the window takes it: left to Qt, the first button of the
    // window would get it, and Return would press it.
    if (home && shown(home))
        home->setFocus(Qt::OtherFocusReason);
    else
        window->setFocus(Qt::OtherFocusReason);
}

} // namespace quovan
