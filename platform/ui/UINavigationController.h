#pragma once
// A stack of screens under a navigation bar: push, pop, back button.
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIViewController.h"

namespace quovan {

class UINavigationController : public UIViewController {
    Q_OBJECT
public:
    UINavigationController() = default;
    explicit UINavigationController(UIViewControllerPtr root);

    void pushViewController(UIViewControllerPtr controller, bool animated);
    // The popped controller, or nullptr when only the root is left.
    UIViewControllerPtr popViewControllerAnimated(bool animated);
    std::vector<UIViewControllerPtr> popToRootViewControllerAnimated(bool animated);
    std::vector<UIViewControllerPtr> popToViewController(UIViewController* controller, bool animated);
    void setViewControllers(std::vector<UIViewControllerPtr> controllers, bool animated = false);
    const std::vector<UIViewControllerPtr>& viewControllers() const { return stack_; }
    UIViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    UIViewController* visibleViewController() const;

    UINavigationBar* navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // The stack's orientations follow its top screen.
    int supportedInterfaceOrientations() override;
    int preferredInterfaceOrientationForPresentation() override;

    void loadView() override;
    std::vector<UIViewController*> childrenForAppearance() override;

private:
    void showTop(UIViewController* leaving, bool animated);
    void refreshBar();
    void layoutContent();

    std::vector<UIViewControllerPtr> stack_;
    UINavigationBar* bar_ = nullptr;
    UIView* content_ = nullptr;
    bool barHidden_ = false;
    QMetaObject::Connection itemConnection_;
};

} // namespace quovan
