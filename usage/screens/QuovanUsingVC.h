#pragma once
// The how-to pager: four pages of instructions in a circle. In first-run
// mode finishing it continues into the setup pager on the first tab.
#include "platform/ui/AnalyticsTrackedViewController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIPageViewController.h"

#include <QPointer>
#include <memory>

namespace quovan {

class QuovanUsingVC : public AnalyticsTrackedViewController,
                      public UIPageViewControllerDataSource,
                      public UIPageViewControllerDelegate {
    Q_OBJECT
public:
    QuovanUsingVC();
    ~QuovanUsingVC() override;

    bool isFirstRun() const { return isFirstRun_; }
    void setIsFirstRun(bool firstRun) { isFirstRun_ = firstRun; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    int supportedInterfaceOrientations() override;
    // The finish button's action.
    void introFinished();

    UIViewControllerPtr viewControllerBeforeViewController(UIPageViewController* pager, UIViewController* current) override;
    UIViewControllerPtr viewControllerAfterViewController(UIPageViewController* pager, UIViewController* current) override;
    int presentationCountForPageViewController(UIPageViewController* pager) override;
    int presentationIndexForPageViewController(UIPageViewController* pager) override;

    std::shared_ptr<UIPageViewController> pageController() const { return pageController_; }
    UIView* childView() const { return childView_; }
    UIButton* finishButton() const { return finishButton_; }
    const UIViewControllerPtr& view1() const { return pages_[0]; }
    const UIViewControllerPtr& view2() const { return pages_[1]; }
    const UIViewControllerPtr& view3() const { return pages_[2]; }
    const UIViewControllerPtr& view4() const { return pages_[3]; }

private:
    int pageIndex(const UIViewController* page) const; // -1: not one of the four

    bool isFirstRun_ = false;
    std::shared_ptr<UIPageViewController> pageController_;
    QPointer<UIView> childView_;
    QPointer<UIButton> finishButton_;
    UIViewControllerPtr pages_[4];
};

} // namespace quovan
