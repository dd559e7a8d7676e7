#include "toolkit/ui/VazOverlayView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include <QKeyEvent>

namespace quovan {

VazOverlayView::VazOverlayView() : guard_(this, UIOverlayInputGuard::Focus::FirstControl)
{
    setFocusPolicy(Qt::StrongFocus);
    setUserInteractionEnabled(true);
}

// The guard, a member, stops before the widget goes.
VazOverlayView::~VazOverlayView() = default;

UIView* VazOverlayView::coveredView()
{
    UIApplication* app = UIApplication::sharedApplication();
    UIWindow* window = app->keyWindow();
    if (!window) {
        const auto windows = app->windows();
        window = windows.empty() ? nullptr : windows.front();
    }
    return window ? window->firstSubview() : nullptr;
}

VazOverlayView* VazOverlayView::topmostOverlay() { return qobject_cast<VazOverlayView*>(UIOverlayInputGuard::topmostOverlay()); }

bool VazOverlayView::attachToCoveredView()
{
    if (attached_)
        return true;
    UIView* top = coveredView();
    if (!top)
        return false;
    topView_ = top;
    setFrame(top->bounds());
    top->addSubview(this);
    raise();
    top->installEventFilter(this);
    attached_ = true;
    guard_.activate(top);
    return true;
}

void VazOverlayView::detachFromCoveredView()
{
    if (!attached_)
        return;
    attached_ = false;
    guard_.deactivate();
    if (topView_)
        topView_->removeEventFilter(this);
    removeFromSuperview();
    topView_ = nullptr;
}

void VazOverlayView::beginClosing()
{
    closing_ = true;
    guard_.setClosing(true);
    for (UIView* v : subviews())
        v->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // An alert above keeps the keyboard.
    if (guard_.isTopmost())
        setFocus(Qt::OtherFocusReason);
}

void VazOverlayView::takeKeyboard() { guard_.takeKeyboard(); }

bool VazOverlayView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == topView_ && event->type() == QEvent::Resize && attached_) {
        // The views beneath are laid out in the covered view's own resize
        // handling, after this filter: follow it once that has run.
        if (!resizePending_) {
            sizeBeforeResize_ = frame().size();
            resizePending_ = true;
            QPointer<VazOverlayView> self(this);
            QMetaObject::invokeMethod(this, [self]() {
                if (self)
                    self->followCoveredView();
            }, Qt::QueuedConnection);
        }
        setFrame(topView_->bounds());
    }
    return false;
}

void VazOverlayView::followCoveredView()
{
    resizePending_ = false;
    if (!attached_ || !topView_)
        return;
    setFrame(topView_->bounds());
    raise();
    coveredViewDidResize(sizeBeforeResize_);
}

void VazOverlayView::rememberShownPoint(const CGPoint& point, const UIView* view)
{
    shownPoint_ = point;
    shownInSize_ = view ? view->bounds().size() : CGSize();
}

CGPoint VazOverlayView::shownPointNow(const UIView* view) const
{
    CGPoint p = shownPoint_;
    if (!view)
        return p;
    const CGSize now = view->bounds().size();
    if (shownInSize_.width() > 0)
        p.setX(p.x() * now.width() / shownInSize_.width());
    if (shownInSize_.height() > 0)
        p.setY(p.y() * now.height() / shownInSize_.height());
    return p;
}

void VazOverlayView::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    if (event->key() == Qt::Key_Escape && !closing_ && attached_ && guard_.isTopmost())
        escapePressed();
}

void VazOverlayView::keyReleaseEvent(QKeyEvent* event) { event->accept(); }
void VazOverlayView::wheelEvent(QWheelEvent* event) { event->accept(); }

void VazOverlayView::mousePressEvent(QMouseEvent* event)
{
    UIView::mousePressEvent(event);
    event->accept();
}

void VazOverlayView::mouseReleaseEvent(QMouseEvent* event)
{
    if (closing_) {
        event->accept();
        return;
    }
    UIView::mouseReleaseEvent(event);
    event->accept();
}

void VazOverlayView::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void VazOverlayView::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

// Tab stays among the overlay's own controls.
bool VazOverlayView::focusNextPrevChild(bool next) { return guard_.focusNextPrevChild(next); }

} // namespace quovan
