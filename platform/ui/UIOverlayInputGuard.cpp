#include "platform/ui/UIOverlayInputGuard.h"
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <vector>

namespace quovan {
namespace {

// Active guards, oldest first; the last one holds the keyboard.
std::vector<UIOverlayInputGuard*>& activeGuards()
{
    // Never destroyed: an alert still shown at exit stops its guard after
    // the statics have gone.
    static auto* list = new std::vector<UIOverlayInputGuard*>;
    return *list;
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

bool isWithin(const QWidget* root, const QWidget* w) { return w && (w == root || root->isAncestorOf(w)); }

} // namespace

UIOverlayInputGuard::UIOverlayInputGuard(QWidget* overlay, Focus focus, Level level)
    : overlay_(overlay), focus_(focus), level_(level)
{
}

UIOverlayInputGuard::~UIOverlayInputGuard() { stop(false); }

QWidget* UIOverlayInputGuard::topmostOverlay() { return activeGuards().empty() ? nullptr : activeGuards().back()->overlay_; }

bool UIOverlayInputGuard::isTopmost() const { return active_ && activeGuards().back() == this; }

void UIOverlayInputGuard::activate(QWidget* beneath)
{
    if (active_)
        return;
    beneath_ = beneath;
    wholeApplication_ = beneath == nullptr;
    // A window of its own is modal to the windows on screen now; one opened
    // later comes above it.
    windowsBeneath_.clear();
    if (wholeApplication_)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != overlay_ && w->isVisible())
                windowsBeneath_.emplace_back(w);
    focusBefore_ = QApplication::focusWidget();
    // Each active guard filters; only the topmost one acts.
    qApp->installEventFilter(this);
    auto& list = activeGuards();
    auto at = list.end();
    while (at != list.begin() && (*(at - 1))->level_ > level_)
        --at;
    // Below an alert: the keyboard is the alert's, and comes here from
    // where the alert took it.
    if (at != list.end())
        focusBefore_ = (*at)->focusBefore_;
    list.insert(at, this);
    active_ = true;
    if (!isTopmost())
        return;
    if (overlay_->isWindow())
        overlay_->activateWindow();
    takeKeyboard();
}

void UIOverlayInputGuard::deactivate() { stop(true); }

void UIOverlayInputGuard::stop(bool handFocusOn)
{
    if (!active_)
        return;
    active_ = false;
    auto& list = activeGuards();
    const auto it = std::find(list.begin(), list.end(), this);
    const bool wasTop = it + 1 == list.end();
    // The overlay above took the keyboard from this one: it gives it back to
    // where this one took it from.
    if (!wasTop) {
        UIOverlayInputGuard* above = *(it + 1);
        if (!above->focusBefore_ || isWithin(overlay_, above->focusBefore_))
            above->focusBefore_ = focusBefore_;
    }
    list.erase(it);
    if (!qApp)
        return; // the application has ended: nothing to hand on
    qApp->removeEventFilter(this);
    UIOverlayInputGuard* next = list.empty() ? nullptr : list.back();
    if (!wasTop) {
        // A control of this one may still have the focus (Tab before the
        // overlay above came): it must not stay on a hidden widget.
        if (QWidget* f = QApplication::focusWidget(); handFocusOn && isWithin(overlay_, f)) {
            f->clearFocus();
            next->takeKeyboard();
        }
        return;
    }
    if (!handFocusOn) {
        if (next)
            next->takeKeyboard();
        return;
    }
    QWidget* back = focusBefore_;
    const bool backUsable = back && back->isVisible() && back->isEnabled() &&
                            (!next || next->focus_ == Focus::LeaveInPlace || isWithin(next->overlay_, back));
    if (backUsable) {
        // A window of its own may still have its activation pending.
        if (wholeApplication_ || !back->isActiveWindow())
            back->activateWindow();
        back->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Nothing to go back to: the keyboard must not stay in an overlay that
    // is going, or hiding it would pass the focus on to some field beneath.
    if (QWidget* f = QApplication::focusWidget(); isWithin(overlay_, f))
        f->clearFocus();
    if (next)
        next->takeKeyboard();
}

bool UIOverlayInputGuard::isTabStop(QWidget* w) const
{
    return w != overlay_ && overlay_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(overlay_) &&
           w->isEnabled();
}

void UIOverlayInputGuard::takeKeyboard()
{
    if (!isTopmost())
        return;
    if (!closing_) {
        if (focus_ == Focus::FirstControl) {
            for (QWidget* w = overlay_->nextInFocusChain(); w && w != overlay_; w = w->nextInFocusChain())
                if (isTabStop(w)) {
                    w->setFocus(Qt::OtherFocusReason);
                    return;
                }
        } else if (QWidget* f = QApplication::focusWidget(); f && f->isVisible()) {
            return;
        }
    }
    overlay_->setFocus(Qt::OtherFocusReason);
}

bool UIOverlayInputGuard::focusNextPrevChild(bool next)
{
    if (closing_)
        return true;
    QWidget* start = QApplication::focusWidget();
    if (!start || !overlay_->isAncestorOf(start))
        start = overlay_;
    QWidget* w = start;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w && isTabStop(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w && w != start);
    return true;
}

bool UIOverlayInputGuard::isShutOut(QObject* target) const
{
    auto* w = qobject_cast<QWidget*>(target);
    if (!w)
        return false;
    if (isWithin(overlay_, w))
        return closing_ && w != overlay_;
    if (wholeApplication_)
        return std::find(windowsBeneath_.begin(), windowsBeneath_.end(), w->window()) != windowsBeneath_.end();
    return beneath_ && isWithin(beneath_, w);
}

bool UIOverlayInputGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (!active_ || !isTopmost() || !isInputEvent(event->type()))
        return false;
    if (!isShutOut(watched)) {
        // Keys such as Escape must reach the overlay even where a shortcut
        // would claim them.
        if (event->type() == QEvent::ShortcutOverride && isWithin(overlay_, qobject_cast<QWidget*>(watched))) {
            event->accept();
            return true;
        }
        return false;
    }
    // Keys meant for a widget beneath go to the overlay instead.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(overlay_, &copy);
    }
    event->accept();
    return true;
}

} // namespace quovan
