#include "platform/ui/UIPageViewController.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UILayoutView.h"
#include <QMouseEvent>

namespace quovan {

namespace {
// Turns a horizontal drag into a swipe.
class PagerView : public UILayoutView {
public:
    using UILayoutView::UILayoutView;
    std::function<void(bool forward)> onSwipe;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            start_ = static_cast<QMouseEvent*>(event)->globalPosition();
        } else if (event->type() == QEvent::MouseButtonRelease && start_) {
            const QPointF d = static_cast<QMouseEvent*>(event)->globalPosition() - *start_;
            start_.reset();
            if (std::abs(d.x()) > 50 && std::abs(d.x()) > 2 * std::abs(d.y()) && onSwipe) {
                onSwipe(d.x() < 0);
                return true;
            }
        }
        return UILayoutView::eventFilter(watched, event);
    }
    void childEvent(QChildEvent* event) override
    {
        UILayoutView::childEvent(event);
        if (event->added() && event->child()->isWidgetType())
            watch(event->child());
    }

public:
    void watch(QObject* o)
    {
        o->installEventFilter(this);
        for (QObject* c : o->findChildren<QWidget*>())
            c->installEventFilter(this);
    }

private:
    std::optional<QPointF> start_;
};
} // namespace

void UIPageViewController::loadView()
{
    auto* v = new PagerView(UIScreen::mainScreen()->bounds());
    v->setBackgroundColor(UIColor::whiteColor());
    content_ = new UIView(v->bounds());
    v->addSubview(content_);
    dots_ = new UIPageControl(CGRect(0, v->bounds().height() - 37, v->bounds().width(), 37));
    dots_->setUserInteractionEnabled(false);
    v->addSubview(dots_);
    v->onLayout = [this]() { layoutPages(); };
    v->onSwipe = [this](bool forward) { turn(forward); };
    setView(v);
    if (!pages_.empty())
        content_->addSubview(pages_.front()->view());
    layoutPages();
    refreshDots();
}

UIPageControl* UIPageViewController::pageControl()
{
    view();
    return dots_;
}

void UIPageViewController::layoutPages()
{
    if (!content_)
        return;
    const CGRect b = view()->bounds();
    content_->setFrame(b);
    dots_->setFrame(CGRect(0, b.height() - 37, b.width(), 37));
    dots_->raise();
    for (auto& p : pages_)
        if (p->isViewLoaded())
            p->view()->setFrame(content_->bounds());
    if (auto* pv = dynamic_cast<PagerView*>(view()))
        pv->watch(content_);
}

void UIPageViewController::refreshDots()
{
    if (!dots_)
        return;
    const int count = dataSource_ ? dataSource_->presentationCountForPageViewController(this) : -1;
    const int index = dataSource_ ? dataSource_->presentationIndexForPageViewController(this) : -1;
    dots_->setHidden(count < 0 || index < 0);
    dots_->setNumberOfPages(std::max(0, count));
    dots_->setCurrentPage(std::max(0, index));
}

void UIPageViewController::show(UIViewControllerPtr page, bool animated)
{
    UIViewControllerPtr leaving = pages_.empty() ? nullptr : pages_.front();
    if (leaving == page)
        return;
    if (page->parentViewController() != this)
        addChildViewController(page);
    pages_ = {page};
    if (isViewLoaded()) {
        transitionChildViews(leaving.get(), page.get(), content_, animated);
        dots_->raise();
    }
    page->didMoveToParentViewController(this);
    if (leaving)
        leaving->removeFromParentViewController();
}

void UIPageViewController::setViewControllers(std::vector<UIViewControllerPtr> controllers, int, bool animated,
                                              std::function<void(bool)> completion)
{
    std::erase(controllers, nullptr);
    if (!controllers.empty())
        show(controllers.front(), animated);
    refreshDots();
    if (completion)
        completion(true);
}

bool UIPageViewController::turn(bool forward)
{
    if (!dataSource_ || pages_.empty())
        return false;
    UIViewController* current = pages_.front().get();
    UIViewControllerPtr next = forward ? dataSource_->viewControllerAfterViewController(this, current)
                                       : dataSource_->viewControllerBeforeViewController(this, current);
    if (!next)
        return false;
    const std::vector<UIViewControllerPtr> previous = pages_;
    if (delegate_)
        delegate_->willTransitionToViewControllers(this, {next});
    show(next, true);
    refreshDots();
    if (delegate_)
        delegate_->didFinishAnimating(this, true, previous, true);
    return true;
}

bool UIPageViewController::swipeForward() { return turn(true); }
bool UIPageViewController::swipeBackward() { return turn(false); }

std::vector<UIViewController*> UIPageViewController::childrenForAppearance()
{
    if (pages_.empty() || !pages_.front()->isViewLoaded())
        return {};
    return {pages_.front().get()};
}

} // namespace quovan
