#pragma once
// Pages side by side, one on screen at a time: the data source gives the
// page before and after the current one (and, optionally, the count and
// index for the page dots); a horizontal swipe or setViewControllers turns
// the page.
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIViewController.h"
#include <QPixmap>

namespace quovan {

class UIPageViewController;

class UIPageViewControllerDataSource {
public:
    virtual ~UIPageViewControllerDataSource() = default;
    virtual UIViewControllerPtr viewControllerBeforeViewController(UIPageViewController* pager, UIViewController* current) = 0;
    virtual UIViewControllerPtr viewControllerAfterViewController(UIPageViewController* pager, UIViewController* current) = 0;
    // Both answer -1 by default: no page dots.
    virtual int presentationCountForPageViewController(UIPageViewController* pager) { return -1; }
    virtual int presentationIndexForPageViewController(UIPageViewController* pager) { return -1; }
};

class UIPageViewControllerDelegate {
public:
    virtual ~UIPageViewControllerDelegate() = default;
    virtual void willTransitionToViewControllers(UIPageViewController* pager, const std::vector<UIViewControllerPtr>& pending) {}
    virtual void didFinishAnimating(UIPageViewController* pager, bool finished,
                                    const std::vector<UIViewControllerPtr>& previous, bool completed) {}
};

enum UIPageViewControllerNavigationDirection : int {
    UIPageViewControllerNavigationDirectionForward = 0,
    UIPageViewControllerNavigationDirectionReverse = 1,
};

class UIPageViewController : public UIViewController {
    Q_OBJECT
public:
    UIPageViewController() = default;

    void setDataSource(UIPageViewControllerDataSource* ds) { dataSource_ = ds; refreshDots(); }
    UIPageViewControllerDataSource* dataSource() const { return dataSource_; }
    void setDelegate(UIPageViewControllerDelegate* d) { delegate_ = d; }
    const std::vector<UIViewControllerPtr>& viewControllers() const { return pages_; }
    // Shows the first of them (a scroll-style pager shows one page).
    void setViewControllers(std::vector<UIViewControllerPtr> controllers, int direction, bool animated,
                            std::function<void(bool finished)> completion = {});
    // What a swipe does: the next (or previous) page from the data source,
    // with the delegate's will-transition and did-finish. False at either end.
    bool swipeForward();
    bool swipeBackward();
    // While a turn slides across (animations on); turns asked meanwhile are refused.
    bool isTurning() const { return turning_ != nullptr; }
    UIPageControl* pageControl();

    void loadView() override;
    std::vector<UIViewController*> childrenForAppearance() override;

private:
    void show(UIViewControllerPtr page, bool animated);
    void refreshDots();
    bool turn(bool forward);
    void slide(const QPixmap& from, bool forward);
    void layoutPages();

    UIPageViewControllerDataSource* dataSource_ = nullptr;
    UIPageViewControllerDelegate* delegate_ = nullptr;
    std::vector<UIViewControllerPtr> pages_;
    UIPageControl* dots_ = nullptr;
    UIView* content_ = nullptr;
    QPointer<UIView> turning_;
};

} // namespace quovan
