#include "platform/ui/UIScrollView.h"
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace quovan {

UIScrollView::UIScrollView(const CGRect& frame)
    : UIView(frame), content_(new UIView(CGRect(QPointF(0, 0), frame.size()))),
      vbar_(new QScrollBar(Qt::Vertical, this)), hbar_(new QScrollBar(Qt::Horizontal, this))
{
    UIView::addSubview(content_);
    vbar_->hide();
    hbar_->hide();
    connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) { setContentOffset(CGPoint(offset_.x(), v - insetTop_)); });
    connect(hbar_, &QScrollBar::valueChanged, this, [this](int v) { setContentOffset(CGPoint(v, offset_.y())); });
}

void UIScrollView::addSubview(UIView* view)
{
    if (view == content_)
        UIView::addSubview(view);
    else
        content_->addSubview(view);
}

void UIScrollView::setContentSize(const CGSize& size)
{
    contentSize_ = CGSize(std::max(0.0, size.width()), std::max(0.0, size.height()));
    layoutSubviews();
    setContentOffset(offset_); // clamps to the new range
}

void UIScrollView::setContentInset(double top, double bottom)
{
    insetTop_ = std::max(0.0, top);
    insetBottom_ = std::max(0.0, bottom);
    setContentOffset(offset_);
}

CGPoint UIScrollView::maximumContentOffset() const
{
    const CGRect b = bounds();
    return CGPoint(std::max(0.0, contentSize_.width() - b.width()),
                   std::max(-insetTop_, contentSize_.height() + insetBottom_ - b.height()));
}

void UIScrollView::setContentOffset(const CGPoint& offset, bool)
{
    const CGPoint max = maximumContentOffset();
    const CGPoint clamped(std::clamp(offset.x(), 0.0, max.x()), std::clamp(offset.y(), -insetTop_, max.y()));
    const bool moved = clamped != offset_;
    offset_ = clamped;
    const CGRect b = bounds();
    content_->setFrame(CGRect(-offset_.x(), -offset_.y(), std::max(contentSize_.width(), b.width()),
                              std::max(contentSize_.height(), b.height())));
    syncScrollBars();
    if (moved) {
        contentOffsetDidChange();
        if (delegate_)
            delegate_->scrollViewDidScroll(this);
    }
}

void UIScrollView::scrollRectToVisible(const CGRect& r, bool animated)
{
    const CGRect b = bounds();
    CGPoint o = offset_;
    if (r.bottom() > o.y() + b.height())
        o.setY(r.bottom() - b.height());
    if (r.top() < o.y())
        o.setY(r.top());
    if (r.right() > o.x() + b.width())
        o.setX(r.right() - b.width());
    if (r.left() < o.x())
        o.setX(r.left());
    setContentOffset(o, animated);
}

void UIScrollView::setShowsVerticalScrollIndicator(bool shows)
{
    showV_ = shows;
    syncScrollBars();
}

void UIScrollView::setShowsHorizontalScrollIndicator(bool shows)
{
    showH_ = shows;
    syncScrollBars();
}

void UIScrollView::syncScrollBars()
{
    const CGRect b = bounds();
    const CGPoint max = maximumContentOffset();
    const QSignalBlocker bv(vbar_), bh(hbar_);
    const bool v = showV_ && scrollEnabled_ && max.y() + insetTop_ > 0.5;
    const bool h = showH_ && scrollEnabled_ && max.x() > 0.5;
    vbar_->setVisible(v);
    hbar_->setVisible(h);
    const int thick = 8;
    if (v) {
        vbar_->setGeometry(int(b.width()) - thick, 0, thick, int(b.height()) - (h ? thick : 0));
        vbar_->setRange(0, int(std::ceil(max.y() + insetTop_)));
        vbar_->setPageStep(int(b.height()));
        vbar_->setSingleStep(20);
        vbar_->setValue(int(std::lround(offset_.y() + insetTop_)));
        vbar_->raise();
    }
    if (h) {
        hbar_->setGeometry(0, int(b.height()) - thick, int(b.width()) - (v ? thick : 0), thick);
        hbar_->setRange(0, int(std::ceil(max.x())));
        hbar_->setPageStep(int(b.width()));
        hbar_->setValue(int(std::lround(offset_.x())));
        hbar_->raise();
    }
}

void UIScrollView::layoutSubviews()
{
    const CGRect b = bounds();
    content_->setFrame(CGRect(-offset_.x(), -offset_.y(), std::max(contentSize_.width(), b.width()),
                              std::max(contentSize_.height(), b.height())));
    syncScrollBars();
}

void UIScrollView::wheelEvent(QWheelEvent* event)
{
    if (!scrollEnabled_) {
        event->ignore();
        return;
    }
    const QPoint px = event->pixelDelta();
    const QPointF delta = px.isNull() ? QPointF(event->angleDelta()) / 120.0 * 40.0 : QPointF(px);
    const CGPoint before = offset_;
    setContentOffset(CGPoint(offset_.x() - delta.x(), offset_.y() - delta.y()));
    if (offset_ == before)
        event->ignore(); // at an end: let an outer scroller have it
    else
        event->accept();
}

} // namespace quovan
