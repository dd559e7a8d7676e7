#pragma once
// The setup pager: the billing cycle, quota, usage adjustment and icon badge
// pages for the cellular interface, in that order, with a Next/Done button
// that saves the three editors in order at the end and closes the pager
// once none of them refused.
#include "platform/ui/AnalyticsTrackedViewController.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIPageViewController.h"
#include <memory>

namespace quovan {

class QuovanBillingCycleVC;
class QuovanQuotaVC;
class QuovanAdjustVC;
class QuovanIfaEditorVC;

class QuovanFirstRun : public AnalyticsTrackedViewController,
                       public UIPageViewControllerDataSource,
                       public UIPageViewControllerDelegate {
    Q_OBJECT
public:
    QuovanFirstRun();
    ~QuovanFirstRun() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    int supportedInterfaceOrientations() override;
    bool shouldAutorotate() override { return true; }
    // The Next/Done button's action.
    void firstRunNext(QObject* sender);

    UIViewControllerPtr viewControllerBeforeViewController(UIPageViewController* pager, UIViewController* current) override;
    UIViewControllerPtr viewControllerAfterViewController(UIPageViewController* pager, UIViewController* current) override;
    int presentationCountForPageViewController(UIPageViewController* pager) override;
    int presentationIndexForPageViewController(UIPageViewController* pager) override;
    void willTransitionToViewControllers(UIPageViewController* pager, const std::vector<UIViewControllerPtr>& pending) override;

    std::shared_ptr<UIPageViewController> pageController() const { return pageController_; }
    std::shared_ptr<UIBarButtonItem> navButton() const { return navButton_; }
    QuovanBillingCycleVC* vc0() const;
    QuovanQuotaVC* vc1() const;
    QuovanAdjustVC* vc2() const;
    UIViewController* vc3() const { return pages_[3].get(); }
    UIViewController* page(int i) const { return i >= 0 && i < 4 ? pages_[i].get() : nullptr; }
    // The page shown now (0-3), or -1.
    int currentPageIndex() const;

private:
    int pageIndex(const UIViewController* page) const;
    QuovanIfaEditorVC* editor(int index) const; // the three editor pages
    void showPage(int index);

    std::shared_ptr<UIPageViewController> pageController_;
    std::shared_ptr<UIBarButtonItem> navButton_;
    UIViewControllerPtr pages_[4];
    bool isFirstView_ = false;
};

} // namespace quovan
