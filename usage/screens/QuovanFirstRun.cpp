/*
 * Runs the setup as four pages held in a fixed array, whose index decides the order, the
 * neighbours for swiping and what the button does. viewDidLoad fills each slot and prepares the
 * editors before the pager shows the first page. Swipes and the button both move the same pager,
 * and the current position is looked up from the page it shows rather than stored. Nothing is
 * saved by this class while moving between pages; the editors are asked to save only when the
 * button is pressed on the last one.
 */
#include "usage/screens/QuovanFirstRun.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/QuovanAdjustVC.h"
#include "usage/screens/QuovanBillingCycleVC.h"
#include "usage/screens/QuovanQuotaVC.h"

namespace quovan {

QuovanFirstRun::QuovanFirstRun() = default;

QuovanFirstRun::~QuovanFirstRun()
{
    if (pageController_) {
        pageController_->setDelegate(nullptr);
    }
}

// A storyboard scene may supply a controller of another class; the cast then gives null, and
// callers have to check for it.
QuovanBillingCycleVC* QuovanFirstRun::vc0() const { return qobject_cast<QuovanBillingCycleVC*>(pages_[0].get()); }
QuovanQuotaVC* QuovanFirstRun::vc1() const { return qobject_cast<QuovanQuotaVC*>(pages_[1].get()); }
QuovanAdjustVC* QuovanFirstRun::vc2() const { return qobject_cast<QuovanAdjustVC*>(pages_[2].get()); }

// The badge page (3) and any index out of range give null, so loops over the editors can skip what
// is not there.
QuovanIfaEditorVC* QuovanFirstRun::editor(int index) const
{
    QuovanIfaEditorVC* const editors[] = {vc0(), vc1(), vc2()};
    return index >= 0 && index < 3 ? editors[index] : nullptr;
}

void QuovanFirstRun::viewDidLoad()
{
    AnalyticsTrackedViewController::viewDidLoad();
    setTitle(localizedString(QStringLiteral("Setup")));
    pageController_ = std::make_shared<UIPageViewController>();
    pageController_->setDataSource(this);
    pageController_->setDelegate(this);
    pageController_->view()->setFrame(view()->bounds());

    // The order must match the slots that vc0, vc1 and vc2 cast, as well as the case numbers in
    // firstRunNext.
    static const char* scenes[4] = {"BillingCycle", "Quota", "AdjustUsage", "IconBadge"};
    std::shared_ptr<UIStoryboard> sb = storyboard();
    for (int i = 0; i < 4; ++i) {
        const QString id = QString::fromLatin1(scenes[i]);
        // Without a storyboard, or without the scene in it, the slot stays empty and is filled by
        // the fallbacks below.
        if (sb && sb->hasScene(id))
            pages_[i] = sb->instantiateViewControllerWithIdentifier(id);
    }
    if (!pages_[0])
        pages_[0] = std::make_shared<QuovanBillingCycleVC>();
    if (!pages_[1])
        pages_[1] = std::make_shared<QuovanQuotaVC>();
    if (!pages_[2])
        pages_[2] = std::make_shared<QuovanAdjustVC>();
    if (!pages_[3])
        pages_[3] = std::make_shared<UIViewController>(); // no badge chooser in this storyboard
    QuovanIfaModel* cell = &QuovanUsageModel::defaultModel().cell();
    // The editors get their interface and the first-run flag before the pager receives a page, so
    // the first one is already set up when it appears.
    for (int i = 0; i < 3; ++i) {
        if (auto* v = editor(i)) {
            v->setIfa(cell);
            v->setIsFirstRun(true);
        }
    }
    pageController_->setViewControllers({pages_[0]}, UIPageViewControllerNavigationDirectionForward, false);
    // The order follows UIKit's containment rules: add the child, add its view, then tell the
    // child that it has moved.
    addChildViewController(pageController_);
    view()->addSubview(pageController_->view());
    pageController_->didMoveToParentViewController(this);

    navButton_ = UIBarButtonItem::withTitle(localizedString(QStringLiteral("Next")), UIBarButtonItemStyleDone,
                                            [this](UIBarButtonItem* sender) { firstRunNext(sender); });
    navigationItem()->setRightBarButtonItem(navButton_);
    setScreenName(QStringLiteral("First Run (Pro)"));
    isFirstView_ = true;
}

void QuovanFirstRun::viewDidLayoutSubviews()
{
    AnalyticsTrackedViewController::viewDidLayoutSubviews();
    // Keeps the pager filling the screen after a rotation, since its frame was copied only once in
    // viewDidLoad.
    if (pageController_ && pageController_->isViewLoaded())
        pageController_->view()->setFrame(view()->bounds());
}

void QuovanFirstRun::viewDidAppear(bool animated)
{
    AnalyticsTrackedViewController::viewDidAppear(animated);
    if (!isFirstView_)
        return;
    // Cleared before the help opens, so coming back to this screen does not show it again. The
    // help waits for viewDidAppear because it needs a view that is on screen.
    isFirstView_ = false;
    if (auto* v = vc0())
        v->displayHelpDialog();
}

int QuovanFirstRun::supportedInterfaceOrientations()
{
    return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad ? UIInterfaceOrientationMaskAll
                                                                                        : UIInterfaceOrientationMaskPortrait;
}

int QuovanFirstRun::pageIndex(const UIViewController* page) const
{
    for (int i = 0; i < 4; ++i)
        if (page && pages_[i].get() == page)
            return i;
    // A null page or one that is not in the array gives -1, which the callers treat as having no
    // neighbours and no action.
    return -1;
}

int QuovanFirstRun::currentPageIndex() const
{
    if (!pageController_ || pageController_->viewControllers().empty())
        return -1;
    return pageIndex(pageController_->viewControllers().front().get());
}

UIViewControllerPtr QuovanFirstRun::viewControllerBeforeViewController(UIPageViewController*, UIViewController* current)
{
    const int i = pageIndex(current);
    // Both the first page (0) and an unknown one (-1) give null, which ends swiping in that
    // direction.
    return i > 0 ? pages_[i - 1] : nullptr;
}

UIViewControllerPtr QuovanFirstRun::viewControllerAfterViewController(UIPageViewController*, UIViewController* current)
{
    const int i = pageIndex(current);
    return i >= 0 && i < 3 ? pages_[i + 1] : nullptr;
}

int QuovanFirstRun::presentationCountForPageViewController(UIPageViewController*) { return 4; }

int QuovanFirstRun::presentationIndexForPageViewController(UIPageViewController*)
{
    // The page indicator needs a valid position, so -1 becomes 0 when no page is shown.
    return std::max(0, currentPageIndex());
}

void QuovanFirstRun::willTransitionToViewControllers(UIPageViewController*, const std::vector<UIViewControllerPtr>& pending)
{
    // Handles the title for swipes; firstRunNext sets it itself where its own moves change it.
    const bool last = !pending.empty() && pending.front() == pages_[3];
    navButton_->setTitle(localizedString(last ? QStringLiteral("Done") : QStringLiteral("Next")));
}

void QuovanFirstRun::showPage(int index)
{
    // Moves forward only and does not check the index; its callers pass 1 to 3.
    pageController_->setViewControllers({pages_[index]}, UIPageViewControllerNavigationDirectionForward, true);
}

void QuovanFirstRun::firstRunNext(QObject*)
{
    switch (currentPageIndex()) {
    case 3: {
        // In page order: a page that refuses its entry comes back with its alert
        // and the pager stays, so nothing refused is taken for done; the pages
        // before it keep what they stored.
        auto keep = shared_from_this();
        // The keep pointer holds this object until the case ends, because the pop below may
        // release its last other owner. If the quota page (1) refuses, the billing cycle is
        // already stored, the adjustment is not asked, and the next Done starts again from page 0.
        for (int i = 0; i < 3; ++i) {
            auto* v = editor(i);
            if (v && !v->saveAction(nullptr)) {
                navButton_->setTitle(localizedString(QStringLiteral("Next")));
                pageController_->setViewControllers({pages_[i]}, UIPageViewControllerNavigationDirectionReverse, true);
                return;
            }
        }
        // Reached only when no editor refused. Outside a navigation controller the values are
        // saved but the pager stays open.
        if (UINavigationController* nav = navigationController())
            nav->popViewControllerAnimated(true);
        break;
    }
    case 0:
        showPage(1);
        break;
    case 1:
        showPage(2);
        break;
    case 2:
        navButton_->setTitle(localizedString(QStringLiteral("Done")));
        showPage(3);
        break;
    default:
        break;
    }
}

} // namespace quovan
