#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/CGContext.h"

namespace quovan {

UIActivityIndicatorView::UIActivityIndicatorView(int style)
    : UIView(style == UIActivityIndicatorViewStyleWhiteLarge ? CGRect(0, 0, 37, 37) : CGRect(0, 0, 20, 20)),
      style_(style), color_(style == UIActivityIndicatorViewStyleGray ? UIColor::grayColor() : UIColor::whiteColor())
{
    setUserInteractionEnabled(false);
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this]() {
        step_ = (step_ + 1) % 12;
        update();
    });
    UIView::setHidden(true);
}

void UIActivityIndicatorView::startAnimating()
{
    if (!timer_.isActive())
        timer_.start();
    UIView::setHidden(false);
}

void UIActivityIndicatorView::stopAnimating()
{
    timer_.stop();
    if (hidesWhenStopped_)
        UIView::setHidden(true);
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    hidesWhenStopped_ = hides;
    if (!isAnimating())
        UIView::setHidden(hides);
}

void UIActivityIndicatorView::drawRect(const CGRect& rect)
{
    QPainter& p = UIGraphicsGetCurrentContext()->painter();
    p.setRenderHint(QPainter::Antialiasing);
    const double r = std::min(rect.width(), rect.height()) / 2;
    p.translate(rect.center());
    for (int i = 0; i < 12; ++i) {
        QColor c = color_;
        c.setAlphaF(float(0.15 + 0.85 * ((i - step_ + 12) % 12) / 11.0));
        p.setPen(QPen(c, std::max(2.0, r / 6), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -r * 0.5), QPointF(0, -r * 0.9));
        p.rotate(30);
    }
}

} // namespace quovan
