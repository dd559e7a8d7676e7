#include "platform/ui/UINavigationController.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UILayoutView.h"

namespace quovan {

UINavigationController::UINavigationController(UIViewControllerPtr root)
{
    if (root)
        pushViewController(std::move(root), false);
}

void UINavigationController::loadView()
{
    auto* v = new UILayoutView(UIScreen::mainScreen()->bounds());
    v->setBackgroundColor(UIColor::whiteColor());
    bar_ = new UINavigationBar;
    content_ = new UIView(CGRect(0, UINavigationBar::height, v->bounds().width(), v->bounds().height() - UINavigationBar::height));
    v->addSubview(content_);
    v->addSubview(bar_);
    v->onLayout = [this]() { layoutContent(); };
    setView(v);
    layoutContent();
    if (UIViewController* top = topViewController()) {
        content_->addSubview(top->view());
        layoutContent();
    }
    refreshBar();
}

UINavigationBar* UINavigationController::navigationBar()
{
    view();
    return bar_;
}

void UINavigationController::layoutContent()
{
    if (!content_)
        return;
    const CGRect b = view()->bounds();
    bar_->setHidden(barHidden_);
    bar_->setFrame(CGRect(0, 0, b.width(), UINavigationBar::height));
    const double top = barHidden_ ? 0 : UINavigationBar::height;
    content_->setFrame(CGRect(0, top, b.width(), std::max(0.0, b.height() - top)));
    if (UIViewController* vc = topViewController(); vc && vc->isViewLoaded())
        vc->view()->setFrame(content_->bounds());
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    barHidden_ = hidden;
    if (isViewLoaded())
        layoutContent();
}

UIViewController* UINavigationController::visibleViewController() const
{
    UIViewController* top = topViewController();
    if (!top)
        return nullptr;
    return top->presentedViewController() ? top->presentedViewController() : top;
}

void UINavigationController::refreshBar()
{
    if (!bar_)
        return;
    disconnect(itemConnection_);
    UIViewController* top = topViewController();
    if (!top) {
        bar_->showItem(nullptr, QString(), QString(), {});
        return;
    }
    QString back;
    if (stack_.size() > 1) {
        UIViewController* below = stack_[stack_.size() - 2].get();
        if (auto item = below->navigationItem()->backBarButtonItem(); item && !item->title().isEmpty())
            back = item->title();
        else if (!below->navigationItem()->title().isEmpty())
            back = below->navigationItem()->title();
        else if (!below->title().isEmpty())
            back = below->title();
        else
            back = localizedString(QStringLiteral("Back"));
    }
    const QString title = top->navigationItem()->title().isEmpty() ? top->title() : top->navigationItem()->title();
    bar_->showItem(top->navigationItem(), title, back, [this]() { popViewControllerAnimated(true); }, top);
    itemConnection_ = connect(top->navigationItem(), &UINavigationItem::changed, this, [this]() {
        QMetaObject::invokeMethod(this, [this]() { refreshBar(); }, Qt::QueuedConnection);
    });
}

void UINavigationController::showTop(UIViewController* leaving, bool animated)
{
    if (!isViewLoaded())
        return;
    transitionChildViews(leaving, topViewController(), content_, animated);
    refreshBar();
}

void UINavigationController::pushViewController(UIViewControllerPtr controller, bool animated)
{
    if (!controller || controller->parentViewController() || controller.get() == this)
        return;
    UIViewController* leaving = topViewController();
    addChildViewController(controller);
    stack_.push_back(controller);
    showTop(leaving, animated);
    controller->didMoveToParentViewController(this);
}

UIViewControllerPtr UINavigationController::popViewControllerAnimated(bool animated)
{
    if (stack_.size() <= 1)
        return nullptr;
    UIViewControllerPtr leaving = stack_.back();
    stack_.pop_back();
    leaving->willMoveToParentViewController(nullptr);
    showTop(leaving.get(), animated);
    leaving->removeFromParentViewController();
    return leaving;
}

std::vector<UIViewControllerPtr> UINavigationController::popToViewController(UIViewController* controller, bool animated)
{
    std::vector<UIViewControllerPtr> popped;
    const auto it = std::find_if(stack_.begin(), stack_.end(), [controller](const auto& c) { return c.get() == controller; });
    if (it == stack_.end() || it + 1 == stack_.end())
        return popped;
    UIViewControllerPtr leaving = stack_.back();
    popped.assign(it + 1, stack_.end());
    stack_.erase(it + 1, stack_.end());
    showTop(leaving.get(), animated);
    for (auto& c : popped)
        c->removeFromParentViewController();
    return popped;
}

std::vector<UIViewControllerPtr> UINavigationController::popToRootViewControllerAnimated(bool animated)
{
    return stack_.empty() ? std::vector<UIViewControllerPtr>{} : popToViewController(stack_.front().get(), animated);
}

void UINavigationController::setViewControllers(std::vector<UIViewControllerPtr> controllers, bool animated)
{
    std::erase(controllers, nullptr);
    UIViewControllerPtr leaving = stack_.empty() ? nullptr : stack_.back();
    std::vector<UIViewControllerPtr> old = std::move(stack_);
    stack_.clear();
    for (auto& c : controllers) {
        if (c->parentViewController() != this)
            addChildViewController(c);
        stack_.push_back(c);
    }
    const bool sameTop = leaving && !stack_.empty() && leaving == stack_.back();
    if (!sameTop)
        showTop(leaving.get(), animated);
    else
        refreshBar();
    for (auto& c : old)
        if (std::find(stack_.begin(), stack_.end(), c) == stack_.end())
            c->removeFromParentViewController();
}

int UINavigationController::supportedInterfaceOrientations()
{
    UIViewController* top = topViewController();
    return top ? top->supportedInterfaceOrientations() : UIViewController::supportedInterfaceOrientations();
}

int UINavigationController::preferredInterfaceOrientationForPresentation()
{
    UIViewController* top = topViewController();
    return top ? top->preferredInterfaceOrientationForPresentation()
               : UIViewController::preferredInterfaceOrientationForPresentation();
}

std::vector<UIViewController*> UINavigationController::childrenForAppearance()
{
    UIViewController* top = topViewController();
    if (!top || !top->isViewLoaded())
        return {};
    return {top};
}

} // namespace quovan
