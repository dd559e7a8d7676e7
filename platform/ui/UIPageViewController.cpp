#include "platform/ui/UIPageViewController.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/UIInterpolatedValue.h"
#include "platform/ui/UILayoutView.h"
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace quovan {

namespace {
// Turns a horizontal drag into a swipe; the arrows, the page keys and wheel or
// touchpad turns that no page scrolled by also turn the page.
class PagerView : public UILayoutView {
public:
    explicit PagerView(const CGRect& frame) : UILayoutView(frame) { setFocusPolicy(Qt::StrongFocus); }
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
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        const int key = event->key();
        const bool back = key == Qt::Key_Left || key == Qt::Key_PageUp;
        const bool on = key == Qt::Key_Right || key == Qt::Key_PageDown;
        if (!plain || (!back && !on)) {
            UILayoutView::keyPressEvent(event);
            return;
        }
        event->accept();
        if (!event->isAutoRepeat() && onSwipe) // a held key turns one page
            onSwipe(on);
    }
    void wheelEvent(QWheelEvent* event) override
    {
        // One turn per gesture: a run of wheel events with short gaps between.
        event->accept();
        const bool newGesture = !sinceWheel_.isValid() || sinceWheel_.elapsed() > 300;
        sinceWheel_.start();
        if (newGesture) {
            pending_ = 0;
            turned_ = false;
        }
        if (turned_)
            return;
        const bool pixels = !event->pixelDelta().isNull();
        const QPointF d = pixels ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta());
        pending_ += std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y();
        const double notch = pixels ? 60 : 120;
        if (std::abs(pending_) >= notch && onSwipe) {
            turned_ = true;
            onSwipe(pending_ < 0); // down or right: the next page
            pending_ = 0;
        }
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
    QElapsedTimer sinceWheel_;
    double pending_ = 0;
    bool turned_ = false;
};

// The two pages side by side while a turn slides across.
class SlideView : public UIView {
public:
    SlideView(const QPixmap& from, const QPixmap& to, bool forward) : from_(from), to_(to), forward_(forward)
    {
        setBackgroundColor(UIColor::whiteColor());
    }
    void setProgress(double k)
    {
        k_ = k;
        update();
    }

protected:
    void drawRect(const CGRect& rect) override
    {
        QPainter& p = UIGraphicsGetCurrentContext()->painter();
        const double w = rect.width(), shift = (forward_ ? -1 : 1) * w * k_;
        p.drawPixmap(QPointF(shift, 0), from_);
        p.drawPixmap(QPointF(shift + (forward_ ? w : -w), 0), to_);
    }

private:
    QPixmap from_, to_;
    bool forward_;
    double k_ = 0;
};

const double kTurnSeconds = 0.25;
} // namespace

void UIPageViewController::loadView()
{
    auto* v = new PagerView(UIScreen::mainScreen()->bounds());
    v->setBackgroundColor(UIColor::whiteColor());
    content_ = new UIView(v->bounds());
    v->addSubview(content_);
    dots_ = new UIPageControl(CGRect(0, v->bounds().height() - 37, v->bounds().width(), 37));
    // A click beside the current dot turns one page that way.
    dots_->addTarget(
        [this](UIControl*) {
            const int wanted = dots_->currentPage();
            const int index = dataSource_ ? dataSource_->presentationIndexForPageViewController(this) : -1;
            if (index < 0 || wanted == index || !turn(wanted > index))
                refreshDots();
        },
        UIControlEventValueChanged);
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
    if (!dataSource_ || pages_.empty() || turning_)
        return false;
    UIViewController* current = pages_.front().get();
    UIViewControllerPtr next = forward ? dataSource_->viewControllerAfterViewController(this, current)
                                       : dataSource_->viewControllerBeforeViewController(this, current);
    if (!next)
        return false;
    const std::vector<UIViewControllerPtr> previous = pages_;
    if (delegate_)
        delegate_->willTransitionToViewControllers(this, {next});
    const bool slides = UIView::areAnimationsEnabled() && isViewLoaded() && view()->isVisible() && current->isViewLoaded();
    const QPixmap from = slides ? current->view()->grab() : QPixmap();
    show(next, true);
    refreshDots();
    if (slides)
        slide(from, forward);
    if (delegate_)
        delegate_->didFinishAnimating(this, true, previous, true);
    return true;
}

void UIPageViewController::slide(const QPixmap& from, bool forward)
{
    // The new page is in place at once (its own layout and anything anchored
    // to it are right); pictures of both slide over it for the turn's length.
    UIViewController* page = pages_.empty() ? nullptr : pages_.front().get();
    if (!page || !page->isViewLoaded())
        return;
    auto* slideView = new SlideView(from, page->view()->grab(), forward);
    slideView->setFrame(content_->frame());
    view()->addSubview(slideView);
    dots_->raise();
    turning_ = slideView;
    QPointer<SlideView> guard(slideView);
    QPointer<UIPageViewController> self(this);
    auto end = [guard, self](bool) {
        if (self)
            self->turning_ = nullptr;
        if (guard) {
            guard->hide();
            guard->deleteLater();
        }
    };
    if (!UIInterpolatedValue::animate(
            slideView, 0, 1, kTurnSeconds, 0,
            [guard](double k) {
                if (guard)
                    guard->setProgress(k);
            },
            end))
        end(true);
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
