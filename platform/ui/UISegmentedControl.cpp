#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/UIFocusMark.h"
#include "platform/ui/UIFont.h"
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>

namespace quovan {

UISegmentedControl::UISegmentedControl(const QStringList& items, const CGRect& frame)
    : UIControl(frame), titles_(items), enabled_(size_t(items.size()), true), tint_(UIColor::tintColor())
{
    if (frame.isEmpty())
        sizeToFit();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QString UISegmentedControl::titleForSegmentAtIndex(int index) const
{
    return index >= 0 && index < titles_.size() ? titles_[index] : QString();
}

void UISegmentedControl::setTitle(const QString& title, int segment)
{
    if (segment >= 0 && segment < titles_.size()) {
        titles_[segment] = title;
        update();
    }
}

void UISegmentedControl::insertSegmentWithTitle(const QString& title, int index, bool)
{
    index = std::clamp(index, 0, int(titles_.size()));
    titles_.insert(index, title);
    enabled_.insert(enabled_.begin() + index, true);
    if (selected_ >= index)
        ++selected_;
    update();
}

void UISegmentedControl::removeAllSegments()
{
    titles_.clear();
    enabled_.clear();
    selected_ = noSegment;
    update();
}

void UISegmentedControl::setSelectedSegmentIndex(int index)
{
    selected_ = index >= 0 && index < titles_.size() ? index : noSegment;
    update();
}

void UISegmentedControl::setEnabledForSegment(bool enabled, int segment)
{
    if (segment >= 0 && size_t(segment) < enabled_.size()) {
        enabled_[size_t(segment)] = enabled;
        update();
    }
}

bool UISegmentedControl::isEnabledForSegment(int segment) const
{
    return segment >= 0 && size_t(segment) < enabled_.size() && enabled_[size_t(segment)];
}

void UISegmentedControl::setTintColor(const QColor& c)
{
    tint_ = c;
    update();
}

CGRect UISegmentedControl::rectForSegment(int index) const
{
    const double w = titles_.isEmpty() ? 0 : bounds().width() / titles_.size();
    return CGRect(index * w, 0, w, bounds().height());
}

CGSize UISegmentedControl::sizeThatFits(const CGSize&) const
{
    const QFontMetricsF fm(UIFont::systemFontOfSize(13));
    double widest = 0;
    for (const QString& t : titles_)
        widest = std::max(widest, fm.horizontalAdvance(t));
    return CGSize(std::ceil((widest + 24) * std::max<qsizetype>(1, titles_.size())), 29);
}

void UISegmentedControl::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasDown = isHighlighted();
    UIControl::mouseReleaseEvent(event);
    if (!wasDown || !isEnabled() || !rect().contains(event->position().toPoint()))
        return;
    for (int i = 0; i < titles_.size(); ++i)
        if (rectForSegment(i).contains(event->position()) && isEnabledForSegment(i) && i != selected_) {
            selected_ = i;
            update();
            sendActionsForControlEvents(UIControlEventValueChanged);
            return;
        }
}

void UISegmentedControl::keyPressEvent(QKeyEvent* event)
{
    const std::optional<int> side = handleSideKey(event);
    if (!side) {
        UIControl::keyPressEvent(event);
        return;
    }
    const int step = *side;
    if (step == 0 || !isEnabled())
        return;
    for (int i = selected_ + step; i >= 0 && i < int(titles_.size()); i += step)
        if (isEnabledForSegment(i)) {
            selected_ = i;
            update();
            sendActionsForControlEvents(UIControlEventValueChanged);
            return;
        }
}

void UISegmentedControl::drawRect(const CGRect& rect)
{
    QPainter& p = UIGraphicsGetCurrentContext()->painter();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(tint_, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outer, 4, 4);
    p.setFont(UIFont::systemFontOfSize(13));
    for (int i = 0; i < titles_.size(); ++i) {
        const CGRect r = rectForSegment(i);
        if (i == selected_) {
            QPainterPath clip;
            clip.addRoundedRect(outer, 4, 4);
            p.save();
            p.setClipPath(clip);
            p.fillRect(r, tint_);
            p.restore();
        }
        if (i > 0)
            p.drawLine(QPointF(r.left(), outer.top()), QPointF(r.left(), outer.bottom()));
        QColor c = i == selected_ ? UIColor::whiteColor() : UIColor(tint_);
        if (!isEnabledForSegment(i) || !isEnabled())
            c.setAlphaF(0.35f);
        p.setPen(c);
        p.drawText(r, Qt::AlignCenter, titles_[i]);
        p.setPen(QPen(tint_, 1));
    }
}

} // namespace quovan
