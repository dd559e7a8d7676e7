#pragma once
// Tabs of screens with a tab bar at the bottom.
#include "platform/ui/UITabBar.h"
#include "platform/ui/UIViewController.h"

namespace quovan {

class UITabBarController : public UIViewController {
    Q_OBJECT
public:
    UITabBarController() = default;

    const std::vector<UIViewControllerPtr>& viewControllers() const { return tabs_; }
    // Replaces the tabs; the selected index stays when it is still valid.
    void setViewControllers(std::vector<UIViewControllerPtr> controllers, bool animated = false);
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    UIViewController* selectedViewController() const;
    void setSelectedViewController(UIViewController* controller);
    UITabBar* tabBar();

    // The orientations of the selected tab.
    int supportedInterfaceOrientations() override;
    int preferredInterfaceOrientationForPresentation() override;

    void loadView() override;
    std::vector<UIViewController*> childrenForAppearance() override;

private:
    void select(int index, bool fromUser);
    void refreshBar();
    void layoutContent();

    std::vector<UIViewControllerPtr> tabs_;
    int selected_ = -1;
    UITabBar* bar_ = nullptr;
    UIView* content_ = nullptr;
};

} // namespace quovan
