#include "platform/ui/UIPageControl.h"
#include "platform/ui/CGContext.h"
#include <QMouseEvent>

namespace quovan {

UIPageControl::UIPageControl(const CGRect& frame)
    : UIControl(frame), dot_(UIColor::colorWithWhite(0.8, 1)), currentDot_(UIColor::colorWithWhite(0.35, 1))
{
}

void UIPageControl::setNumberOfPages(int n)
{
    pages_ = std::max(0, n);
    current_ = pages_ == 0 ? 0 : std::clamp(current_, 0, pages_ - 1);
    update();
}

void UIPageControl::setCurrentPage(int page)
{
    current_ = pages_ == 0 ? 0 : std::clamp(page, 0, pages_ - 1);
    update();
}

void UIPageControl::setHidesForSinglePage(bool hides)
{
    hidesSingle_ = hides;
    update();
}

CGRect UIPageControl::rectForDot(int page) const
{
    const double d = 7, gap = 9;
    const double total = pages_ * d + std::max(0, pages_ - 1) * gap;
    const double x0 = bounds().width() / 2 - total / 2;
    return CGRect(x0 + page * (d + gap), bounds().height() / 2 - d / 2, d, d);
}

void UIPageControl::drawRect(const CGRect&)
{
    if (pages_ == 0 || (hidesSingle_ && pages_ == 1))
        return;
    QPainter& p = UIGraphicsGetCurrentContext()->painter();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < pages_; ++i) {
        p.setBrush(i == current_ ? currentDot_ : dot_);
        p.drawEllipse(rectForDot(i));
    }
}

void UIPageControl::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasDown = isHighlighted();
    UIControl::mouseReleaseEvent(event);
    if (!wasDown || !isEnabled() || pages_ == 0)
        return;
    const double x = event->position().x();
    const int target = x < rectForDot(current_).left() ? current_ - 1 : x > rectForDot(current_).right() ? current_ + 1 : current_;
    if (target >= 0 && target < pages_ && target != current_) {
        current_ = target;
        update();
        sendActionsForControlEvents(UIControlEventValueChanged);
    }
}

} // namespace quovan
