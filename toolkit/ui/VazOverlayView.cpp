#include "toolkit/ui/VazOverlayView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <vector>

namespace quovan {
namespace {

// Shown overlays, oldest first; the last one holds the keyboard.
std::vector<VazOverlayView*>& shownOverlays()
{
    static std::vector<VazOverlayView*> list;
    return list;
}

bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

} // namespace

VazOverlayView::VazOverlayView()
{
    setFocusPolicy(Qt::StrongFocus);
    setUserInteractionEnabled(true);
}

VazOverlayView::~VazOverlayView()
{
    if (attached_) {
        std::erase(shownOverlays(), this);
        qApp->removeEventFilter(this);
        if (VazOverlayView* next = topmostOverlay())
            next->takeKeyboard();
    }
}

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

VazOverlayView* VazOverlayView::topmostOverlay()
{
    return shownOverlays().empty() ? nullptr : shownOverlays().back();
}

bool VazOverlayView::attachToCoveredView()
{
    if (attached_)
        return true;
    UIView* top = coveredView();
    if (!top)
        return false;
    topView_ = top;
    focusBefore_ = QApplication::focusWidget();
    setFrame(top->bounds());
    top->addSubview(this);
    raise();
    top->installEventFilter(this);
    // Each shown overlay filters; only the topmost one acts.
    qApp->installEventFilter(this);
    shownOverlays().push_back(this);
    attached_ = true;
    takeKeyboard();
    return true;
}

void VazOverlayView::detachFromCoveredView()
{
    if (!attached_)
        return;
    attached_ = false;
    std::erase(shownOverlays(), this);
    qApp->removeEventFilter(this);
    if (topView_)
        topView_->removeEventFilter(this);
    removeFromSuperview();
    if (VazOverlayView* next = topmostOverlay())
        next->takeKeyboard();
    else if (focusBefore_ && focusBefore_->isVisible())
        focusBefore_->setFocus(Qt::OtherFocusReason);
    topView_ = nullptr;
}

void VazOverlayView::beginClosing()
{
    closing_ = true;
    for (UIView* v : subviews())
        v->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setFocus(Qt::OtherFocusReason);
}

void VazOverlayView::takeKeyboard()
{
    if (!closing_) {
        for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
            if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) {
                w->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
    setFocus(Qt::OtherFocusReason);
}

bool VazOverlayView::isBeneath(QObject* target) const
{
    auto* w = qobject_cast<QWidget*>(target);
    if (!w || !topView_)
        return false;
    if (w == this || isAncestorOf(w))
        return closing_ && w != this;
    // Another overlay above this one handles its own input.
    for (auto it = shownOverlays().rbegin(); it != shownOverlays().rend() && *it != this; ++it)
        if (*it == w || (*it)->isAncestorOf(w))
            return false;
    return w == topView_ || topView_->isAncestorOf(w);
}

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
        return false;
    }
    if (!attached_ || topmostOverlay() != this || !isInputEvent(event->type()) || !isBeneath(watched))
        return false;
    // Keys meant for a field beneath come to the overlay instead.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), ushort(key->count()));
        if (key->type() == QEvent::KeyPress)
            keyPressEvent(&copy);
    }
    event->accept();
    return true;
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

void VazOverlayView::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    if (event->key() == Qt::Key_Escape && !closing_ && attached_ && topmostOverlay() == this)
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

bool VazOverlayView::focusNextPrevChild(bool next)
{
    // Tab stays among the overlay's own controls.
    if (closing_)
        return true;
    QWidget* start = QApplication::focusWidget();
    if (!start || (start != this && !isAncestorOf(start)))
        start = this;
    QWidget* w = start;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w != this && isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w && w != start);
    return true;
}

bool VazOverlayView::event(QEvent* e)
{
    // Escape must reach the overlay even where a shortcut would claim it.
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    return UIView::event(e);
}

} // namespace quovan
