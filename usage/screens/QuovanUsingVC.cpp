#include "usage/screens/QuovanUsingVC.h"

#include "platform/foundation/Log.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UITabBarController.h"

namespace quovan {

QuovanUsingVC::QuovanUsingVC() = default;

QuovanUsingVC::~QuovanUsingVC()
{
    // The pager goes with this screen (it is our child); it must not call back meanwhile.
    if (pageController_)
        pageController_->setDelegate(nullptr);
}

void QuovanUsingVC::loadView()
{
    AnalyticsTrackedViewController::loadView();
    UIView* root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    auto* heading = new UILabel();
    heading->setTag(1);
    heading->setFont(UIFont::boldSystemFontOfSize(17));
    heading->setTextAlignment(NSTextAlignmentCenter);
    heading->setText(localizedString(QStringLiteral("How to Use")));
    root->addSubview(heading);
    childView_ = new UIView();
    root->addSubview(childView_);
    finishButton_ = new UIButton(UIButtonTypeSystem);
    finishButton_->setTitle(localizedString(QStringLiteral("Done")));
    finishButton_->setTitleFont(UIFont::boldSystemFontOfSize(17));
    finishButton_->addTarget([this](UIControl*) { introFinished(); }, UIControlEventTouchUpInside);
    root->addSubview(finishButton_);
    viewDidLayoutSubviews();
}

void QuovanUsingVC::viewDidLayoutSubviews()
{
    AnalyticsTrackedViewController::viewDidLayoutSubviews();
    const CGRect b = view()->bounds();
    if (UIView* heading = view()->viewWithTag(1))
        heading->setFrame(CGRect(0, 0, b.width(), 44));
    if (finishButton_)
        finishButton_->setFrame(CGRect(b.width() - 90, 0, 80, 44));
    if (childView_) {
        childView_->setFrame(CGRect(0, 44, b.width(), std::max(0.0, b.height() - 44)));
        if (pageController_ && pageController_->isViewLoaded())
            pageController_->view()->setFrame(childView_->bounds());
    }
}

void QuovanUsingVC::viewDidLoad()
{
    AnalyticsTrackedViewController::viewDidLoad();
    pageController_ = std::make_shared<UIPageViewController>();
    pageController_->setDataSource(this);
    pageController_->setDelegate(this);
    // The page dots' look (the layer has no appearance proxy: this pager's control).
    UIPageControl* dots = pageController_->pageControl();
    dots->setPageIndicatorTintColor(UIColor::lightGrayColor());
    dots->setCurrentPageIndicatorTintColor(UIColor::blackColor());
    dots->setBackgroundColor(UIColor::whiteColor());
    pageController_->view()->setFrame(childView_ ? childView_->bounds() : view()->bounds());

    if (auto sb = storyboard()) {
        for (int i = 0; i < 4; ++i)
            pages_[i] = sb->instantiateViewControllerWithIdentifier(QStringLiteral("Help%1").arg(i + 1));
    }
    if (pages_[0])
        pageController_->setViewControllers({pages_[0]}, UIPageViewControllerNavigationDirectionForward, false);
    addChildViewController(pageController_);
    if (childView_)
        childView_->addSubview(pageController_->view());
    pageController_->didMoveToParentViewController(this);
}

int QuovanUsingVC::supportedInterfaceOrientations()
{
    return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad ? UIInterfaceOrientationMaskAll
                                                                                        : UIInterfaceOrientationMaskPortrait;
}

void QuovanUsingVC::introFinished()
{
    auto keep = shared_from_this();
    UIViewController* presenting = presentingViewController();
    dismissViewControllerAnimated(false);
    if (!isFirstRun_ || !presenting)
        return;
    // The presenter is the root tab bar; its first tab is the summary's navigation stack.
    UINavigationController* nav = nullptr;
    if (auto* tabs = qobject_cast<UITabBarController*>(presenting); tabs && !tabs->viewControllers().empty())
        nav = qobject_cast<UINavigationController*>(tabs->viewControllers().front().get());
    else
        nav = qobject_cast<UINavigationController*>(presenting);
    if (!nav) {
        systemLog(QStringLiteral("how-to pages: no navigation stack to continue the first run on"));
        return;
    }
    // The stack's storyboard, else that of its first screen.
    std::shared_ptr<UIStoryboard> sb = nav->storyboard();
    if (!sb && !nav->viewControllers().empty())
        sb = nav->viewControllers().front()->storyboard();
    if (!sb)
        return;
    if (auto setup = sb->instantiateViewControllerWithIdentifier(QStringLiteral("First Run")))
        nav->pushViewController(setup, false);
}

int QuovanUsingVC::pageIndex(const UIViewController* page) const
{
    for (int i = 0; i < 4; ++i)
        if (pages_[i] && pages_[i].get() == page)
            return i;
    return -1;
}

UIViewControllerPtr QuovanUsingVC::viewControllerBeforeViewController(UIPageViewController*, UIViewController* current)
{
    const int i = pageIndex(current);
    return i < 0 ? nullptr : pages_[(i + 3) % 4];
}

UIViewControllerPtr QuovanUsingVC::viewControllerAfterViewController(UIPageViewController*, UIViewController* current)
{
    const int i = pageIndex(current);
    return i < 0 ? nullptr : pages_[(i + 1) % 4];
}

int QuovanUsingVC::presentationCountForPageViewController(UIPageViewController*) { return 4; }

int QuovanUsingVC::presentationIndexForPageViewController(UIPageViewController* pager)
{
    // Asked after every turn here, so it follows the page shown (the first at the start).
    const auto& shown = pager ? pager->viewControllers() : std::vector<UIViewControllerPtr>{};
    return shown.empty() ? 0 : std::max(0, pageIndex(shown.front().get()));
}

} // namespace quovan
