#include "platform/ui/UIPickerView.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/UIFont.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace quovan {

namespace {
// One notch of a mouse wheel, in angleDelta's eighths of a degree.
constexpr double wheelNotch = 120;
} // namespace

UIPickerView::UIPickerView(const CGRect& frame) : UIView(frame)
{
    setBackgroundColor(UIColor::whiteColor());
    setFocusPolicy(Qt::StrongFocus);
}

void UIPickerView::reloadAllComponents()
{
    const int n = dataSource_ ? std::max(0, dataSource_->numberOfComponentsInPickerView(this)) : 0;
    rows_.assign(size_t(n), 0);
    selected_.resize(size_t(n), 0);
    titles_.assign(size_t(n), {});
    heights_.assign(size_t(n), 32);
    widths_.assign(size_t(n), -1);
    focusedComponent_ = std::clamp(focusedComponent_, 0, std::max(0, n - 1));
    wheelRest_ = 0;
    for (int c = 0; c < n; ++c)
        reloadComponent(c);
    update();
}

void UIPickerView::reloadComponent(int c)
{
    if (c < 0 || c >= numberOfComponents() || !dataSource_)
        return;
    const size_t i = size_t(c);
    rows_[i] = std::max(0, dataSource_->numberOfRowsInComponent(this, c));
    heights_[i] = delegate_ ? std::max(1.0, delegate_->rowHeightForComponent(this, c)) : 32;
    widths_[i] = delegate_ ? delegate_->widthForComponent(this, c) : -1;
    titles_[i].clear();
    for (int r = 0; r < rows_[i]; ++r)
        titles_[i].push_back(delegate_ ? delegate_->titleForRow(this, r, c) : QString());
    selected_[i] = rows_[i] == 0 ? 0 : std::clamp(selected_[i], 0, rows_[i] - 1);
    update();
}

int UIPickerView::numberOfRowsInComponent(int c) const
{
    return c >= 0 && c < numberOfComponents() ? rows_[size_t(c)] : 0;
}

int UIPickerView::selectedRowInComponent(int c) const
{
    return c >= 0 && c < numberOfComponents() && rows_[size_t(c)] > 0 ? selected_[size_t(c)] : -1;
}

void UIPickerView::selectRow(int row, int c, bool)
{
    if (c < 0 || c >= numberOfComponents() || row < 0 || row >= rows_[size_t(c)])
        return;
    selected_[size_t(c)] = row;
    update();
}

QString UIPickerView::shownTitle(int row, int c) const
{
    if (c < 0 || c >= numberOfComponents() || row < 0 || row >= int(titles_[size_t(c)].size()))
        return {};
    return titles_[size_t(c)][size_t(row)];
}

void UIPickerView::userSelectRow(int row, int c)
{
    if (c < 0 || c >= numberOfComponents() || row < 0 || row >= rows_[size_t(c)])
        return;
    selected_[size_t(c)] = row;
    update();
    if (delegate_)
        delegate_->didSelectRow(this, row, c);
}

void UIPickerView::moveRows(int c, int by)
{
    if (c < 0 || c >= numberOfComponents() || rows_[size_t(c)] == 0)
        return;
    const int from = selected_[size_t(c)];
    const int target = int(std::clamp(qint64(from) + by, qint64(0), qint64(rows_[size_t(c)] - 1)));
    if (target != from)
        userSelectRow(target, c);
}

double UIPickerView::rowHeight(int c) const { return c >= 0 && c < numberOfComponents() ? heights_[size_t(c)] : 32; }

CGRect UIPickerView::componentRect(int c) const
{
    const double total = bounds().width();
    double fixed = 0;
    int flexible = 0;
    for (double w : widths_)
        w > 0 ? fixed += w : ++flexible;
    const double share = flexible ? std::max(0.0, total - fixed) / flexible : 0;
    // Fixed-width components narrower than the picker sit in its middle, as a
    // wheel does; otherwise a lone 150-point column hugs the left edge.
    double x = flexible ? 0 : std::max(0.0, (total - fixed) / 2);
    for (int i = 0; i < c; ++i)
        x += widths_[size_t(i)] > 0 ? widths_[size_t(i)] : share;
    const double w = widths_[size_t(c)] > 0 ? widths_[size_t(c)] : share;
    return CGRect(x, 0, w, bounds().height());
}

int UIPickerView::componentAt(const QPointF& point) const
{
    for (int c = 0; c < numberOfComponents(); ++c)
        if (componentRect(c).contains(point))
            return c;
    return -1;
}

CGRect UIPickerView::rectForRow(int row, int c) const
{
    const CGRect comp = componentRect(c);
    const double h = rowHeight(c);
    const double y = comp.height() / 2 - h / 2 + (row - selected_[size_t(c)]) * h;
    return CGRect(comp.x(), y, comp.width(), h);
}

void UIPickerView::drawRect(const CGRect& rect)
{
    QPainter& p = UIGraphicsGetCurrentContext()->painter();
    for (int c = 0; c < numberOfComponents(); ++c) {
        const double h = rowHeight(c);
        const CGRect comp = componentRect(c);
        const QRectF band(comp.x(), rect.height() / 2 - h / 2, comp.width(), h);
        p.fillRect(band, UIColor::colorWithWhite(0.95, 1));
        p.setPen(UIColor::separatorColor());
        p.drawLine(band.topLeft(), band.topRight());
        p.drawLine(band.bottomLeft(), band.bottomRight());
        for (int r = 0; r < rows_[size_t(c)]; ++r) {
            const CGRect rr = rectForRow(r, c);
            if (rr.bottom() < 0 || rr.top() > rect.height())
                continue;
            const double distance = std::abs(rr.center().y() - rect.height() / 2) / std::max(1.0, rect.height() / 2);
            p.setPen(UIColor::colorWithWhite(0, std::clamp(1.0 - distance * 0.8, 0.2, 1.0)));
            p.setFont(UIFont::systemFontOfSize(r == selected_[size_t(c)] ? 21 : 19));
            p.drawText(rr, Qt::AlignCenter, titles_[size_t(c)][size_t(r)]);
        }
        if (hasFocus() && c == focusedComponent_) {
            // Just inside the band's edges, clear of the selected title.
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(UIColor::tintColor(), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(band.adjusted(2, 1, -2, -1), 5, 5);
            p.setRenderHint(QPainter::Antialiasing, false);
        }
    }
}

void UIPickerView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (const int c = componentAt(event->position()); c >= 0 && c != focusedComponent_) {
        focusedComponent_ = c;
        update();
    }
}

void UIPickerView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const int c = componentAt(event->position());
    if (c < 0)
        return;
    for (int r = 0; r < rows_[size_t(c)]; ++r)
        if (rectForRow(r, c).contains(event->position())) {
            // One row per tap: the rows move once it is selected.
            if (r != selected_[size_t(c)])
                userSelectRow(r, c);
            return;
        }
}

void UIPickerView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    const int c = componentAt(event->position());
    if (c < 0)
        return;
    // A touchpad reports pixels (and small angle steps); a mouse whole notches.
    const bool pixels = !event->pixelDelta().isNull();
    const double delta = pixels ? event->pixelDelta().y() : event->angleDelta().y();
    if (delta == 0)
        return;
    const WheelUnit unit = pixels ? WheelUnit::Pixel : WheelUnit::Angle;
    if (unit != wheelUnit_ || c != wheelComponent_ || (wheelRest_ != 0 && (wheelRest_ > 0) != (delta > 0)))
        wheelRest_ = 0;
    wheelUnit_ = unit;
    wheelComponent_ = c;
    wheelRest_ += delta;
    const double perRow = pixels ? rowHeight(c) : wheelNotch;
    const double rows = std::trunc(wheelRest_ / perRow);
    if (rows == 0)
        return;
    wheelRest_ -= rows * perRow;
    // Turning away from the user goes back up the list.
    moveRows(c, -int(std::clamp(rows, -1e6, 1e6)));
}

void UIPickerView::keyPressEvent(QKeyEvent* event)
{
    const int c = focusedComponent_;
    if (numberOfComponents() == 0 || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        UIView::keyPressEvent(event);
        return;
    }
    const int page = std::max(1, int(bounds().height() / rowHeight(c)));
    switch (event->key()) {
    case Qt::Key_Up: moveRows(c, -1); break;
    case Qt::Key_Down: moveRows(c, 1); break;
    case Qt::Key_PageUp: moveRows(c, -page); break;
    case Qt::Key_PageDown: moveRows(c, page); break;
    case Qt::Key_Home: moveRows(c, -numberOfRowsInComponent(c)); break;
    case Qt::Key_End: moveRows(c, numberOfRowsInComponent(c)); break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int to = std::clamp(c + (event->key() == Qt::Key_Left ? -1 : 1), 0, numberOfComponents() - 1);
        if (to != c) {
            focusedComponent_ = to;
            update();
        }
        break;
    }
    default: UIView::keyPressEvent(event); return;
    }
    event->accept();
}

void UIPickerView::focusInEvent(QFocusEvent* event)
{
    UIView::focusInEvent(event);
    update();
}

void UIPickerView::focusOutEvent(QFocusEvent* event)
{
    UIView::focusOutEvent(event);
    update();
}

} // namespace quovan
