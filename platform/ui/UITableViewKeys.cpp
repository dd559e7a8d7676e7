// The table's keyboard: the arrows, Home, End and the page keys move the row
// the keyboard is on (a list that takes no selection scrolls instead), Return
// and Space tap it, and a mark shows where the keyboard is once it is used.
#include "platform/ui/UIFocusMark.h"
#include "platform/ui/UITableView.h"
#include <QKeyEvent>

namespace quovan {

namespace {

bool isMoveKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

bool isTapKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space; }

} // namespace

std::vector<NSIndexPath> UITableView::keyableRows() const
{
    std::vector<NSIndexPath> rows;
    for (int s = 0; s < int(sections_.size()); ++s)
        for (int r = 0; r < int(sections_[size_t(s)].rowH.size()); ++r)
            if (sections_[size_t(s)].rowH[size_t(r)] > 0)
                rows.push_back(NSIndexPath{s, r});
    return rows;
}

void UITableView::moveKeyboardRow(const NSIndexPath& to)
{
    keyRow_ = to;
    selectRowAtIndexPath(to, false, UITableViewScrollPositionNone);
    scrollToRowAtIndexPath(to, UITableViewScrollPositionNone, false);
    placeFocusMark();
}

void UITableView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Keys a field in a row passed on are not the list's (Return in a field taps no row).
    if (!plain || !hasFocus() || (!isMoveKey(key) && !isTapKey(key))) {
        UIScrollView::keyPressEvent(event); // Escape, Tab and the rest go on up
        return;
    }
    event->accept();
    focusVisible_ = true;
    if (isTapKey(key)) {
        // A held key taps once.
        if (!event->isAutoRepeat() && allowsSelection_ && keyRow_ && validIndexPath(*keyRow_)) {
            QPointer<UITableView> self(this);
            userSelectRow(*keyRow_);
            if (!self)
                return;
        }
        placeFocusMark();
        return;
    }
    const double page = std::max(1.0, bounds().height());
    if (!allowsSelection_) {
        const double line = 40;
        const CGPoint o = contentOffset();
        switch (key) {
        case Qt::Key_Up: setContentOffset(CGPoint(o.x(), o.y() - line)); break;
        case Qt::Key_Down: setContentOffset(CGPoint(o.x(), o.y() + line)); break;
        case Qt::Key_PageUp: setContentOffset(CGPoint(o.x(), o.y() - page)); break;
        case Qt::Key_PageDown: setContentOffset(CGPoint(o.x(), o.y() + page)); break;
        case Qt::Key_Home: setContentOffset(CGPoint(o.x(), -1e9)); break;
        case Qt::Key_End: setContentOffset(CGPoint(o.x(), 1e9)); break;
        default: break;
        }
        placeFocusMark();
        return;
    }
    const std::vector<NSIndexPath> rows = keyableRows();
    if (rows.empty()) {
        placeFocusMark();
        return;
    }
    const int last = int(rows.size()) - 1;
    int at = -1;
    if (keyRow_)
        if (const auto it = std::find(rows.begin(), rows.end(), *keyRow_); it != rows.end())
            at = int(it - rows.begin());
    int to = 0;
    switch (key) {
    case Qt::Key_Down: to = at < 0 ? 0 : std::min(at + 1, last); break;
    case Qt::Key_Up: to = at < 0 ? 0 : std::max(at - 1, 0); break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = last; break;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        if (at < 0)
            break;
        // The row a view's height away (less the row itself), at least one row on.
        const CGRect from = rectForRowAtIndexPath(rows[size_t(at)]);
        const double reach = std::max(0.0, page - from.height());
        to = at;
        if (key == Qt::Key_PageDown) {
            while (to < last && rectForRowAtIndexPath(rows[size_t(to + 1)]).top() <= from.top() + reach)
                ++to;
            to = std::min(last, std::max(to, at + 1));
        } else {
            while (to > 0 && rectForRowAtIndexPath(rows[size_t(to - 1)]).top() >= from.top() - reach)
                --to;
            to = std::max(0, std::min(to, at - 1));
        }
        break;
    }
    default: break;
    }
    moveKeyboardRow(rows[size_t(to)]);
}

void UITableView::focusInEvent(QFocusEvent* event)
{
    UIScrollView::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        focusVisible_ = true;
    else if (event->reason() == Qt::MouseFocusReason)
        focusVisible_ = false;
    placeFocusMark();
}

void UITableView::focusOutEvent(QFocusEvent* event)
{
    // The mark comes back with the keyboard (back from a screen opened by key).
    UIScrollView::focusOutEvent(event);
    placeFocusMark();
}

bool UITableView::showsFocusMark() const { return focusVisible_ && hasFocus(); }

void UITableView::placeFocusMark()
{
    if (!showsFocusMark()) {
        if (focusMark_)
            focusMark_->setHidden(true);
        return;
    }
    if (!focusMark_) {
        focusMark_ = new UIFocusMarkView;
        UIView::addSubview(focusMark_); // over the rows, not scrolled with them
    }
    CGRect r = bounds();
    if (allowsSelection_ && keyRow_ && validIndexPath(*keyRow_)) {
        const CGRect row = rectForRowAtIndexPath(*keyRow_);
        r = CGRect(row.x() - contentOffset().x(), row.y() - contentOffset().y(), row.width(), row.height()).intersected(bounds());
    }
    focusMark_->setFrame(r);
    focusMark_->setHidden(r.isEmpty());
    focusMark_->raise();
}

} // namespace quovan
