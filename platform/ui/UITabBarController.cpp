#include "platform/ui/UITabBarController.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UILayoutView.h"

namespace quovan {

void UITabBarController::loadView()
{
    auto* v = new UILayoutView(UIScreen::mainScreen()->bounds());
    v->setBackgroundColor(UIColor::whiteColor());
    content_ = new UIView(v->bounds());
    bar_ = new UITabBar;
    bar_->onSelect = [this](int i) { select(i, true); };
    v->addSubview(content_);
    v->addSubview(bar_);
    v->onLayout = [this]() { layoutContent(); };
    setView(v);
    if (UIViewController* sel = selectedViewController())
        content_->addSubview(sel->view());
    layoutContent();
    refreshBar();
}

UITabBar* UITabBarController::tabBar()
{
    view();
    return bar_;
}

void UITabBarController::layoutContent()
{
    if (!content_)
        return;
    const CGRect b = view()->bounds();
    bar_->setFrame(CGRect(0, b.height() - UITabBar::height, b.width(), UITabBar::height));
    content_->setFrame(CGRect(0, 0, b.width(), std::max(0.0, b.height() - UITabBar::height)));
    if (UIViewController* sel = selectedViewController(); sel && sel->isViewLoaded())
        sel->view()->setFrame(content_->bounds());
}

void UITabBarController::refreshBar()
{
    if (!bar_)
        return;
    std::vector<UITabBarItem*> items;
    std::vector<QString> titles;
    for (const auto& t : tabs_) {
        items.push_back(t->tabBarItem());
        titles.push_back(t->title());
    }
    bar_->setItems(items, titles);
    bar_->setSelectedIndex(selected_);
}

UIViewController* UITabBarController::selectedViewController() const
{
    return selected_ >= 0 && selected_ < int(tabs_.size()) ? tabs_[size_t(selected_)].get() : nullptr;
}

void UITabBarController::setSelectedViewController(UIViewController* controller)
{
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].get() == controller)
            setSelectedIndex(int(i));
}

void UITabBarController::setSelectedIndex(int index) { select(index, false); }

void UITabBarController::select(int index, bool)
{
    if (index < 0 || index >= int(tabs_.size()) || index == selected_)
        return;
    UIViewController* leaving = selectedViewController();
    selected_ = index;
    UIViewController* coming = selectedViewController();
    if (!isViewLoaded()) {
        refreshBar();
        return;
    }
    transitionChildViews(leaving, coming, content_, false);
    refreshBar();
}

void UITabBarController::setViewControllers(std::vector<UIViewControllerPtr> controllers, bool)
{
    std::erase(controllers, nullptr);
    UIViewControllerPtr leaving = selected_ >= 0 && selected_ < int(tabs_.size()) ? tabs_[size_t(selected_)] : nullptr;
    std::vector<UIViewControllerPtr> old = std::move(tabs_);
    tabs_.clear();
    for (auto& c : controllers) {
        if (c->parentViewController() != this)
            addChildViewController(c);
        tabs_.push_back(c);
    }
    int index = selected_ >= 0 && selected_ < int(tabs_.size()) ? selected_ : (tabs_.empty() ? -1 : 0);
    UIViewController* coming = index >= 0 ? tabs_[size_t(index)].get() : nullptr;
    selected_ = index;
    if (isViewLoaded() && coming != leaving.get())
        transitionChildViews(leaving.get(), coming, content_, false);
    for (auto& c : old)
        if (std::find(tabs_.begin(), tabs_.end(), c) == tabs_.end())
            c->removeFromParentViewController();
    for (auto& c : tabs_)
        c->didMoveToParentViewController(this);
    refreshBar();
}

int UITabBarController::supportedInterfaceOrientations()
{
    UIViewController* sel = selectedViewController();
    return sel ? sel->supportedInterfaceOrientations() : UIViewController::supportedInterfaceOrientations();
}

int UITabBarController::preferredInterfaceOrientationForPresentation()
{
    UIViewController* sel = selectedViewController();
    return sel ? sel->preferredInterfaceOrientationForPresentation()
               : UIViewController::preferredInterfaceOrientationForPresentation();
}

std::vector<UIViewController*> UITabBarController::childrenForAppearance()
{
    UIViewController* sel = selectedViewController();
    if (!sel || !sel->isViewLoaded())
        return {};
    return {sel};
}

} // namespace quovan
