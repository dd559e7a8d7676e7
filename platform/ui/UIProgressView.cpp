#include "platform/ui/UIProgressView.h"

#include "platform/ui/CGContext.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace quovan {

namespace {

float clamped(float p) { return std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 1.0f); }

} // namespace

UIProgressView::UIProgressView(const CGRect& frame) : UIView(frame) { setUserInteractionEnabled(false); }

void UIProgressView::setProgress(float progress)
{
    const float p = clamped(progress);
    if (p == progress_)
        return;
    progress_ = p;
    update();
}

void UIProgressView::setProgressTintColor(const QColor& c)
{
    tint_ = c;
    update();
}

void UIProgressView::setTrackTintColor(const QColor& c)
{
    track_ = c;
    update();
}

double UIProgressView::filledWidth(double width, float progress) { return std::max(0.0, width) * clamped(progress); }

void UIProgressView::drawRect(const CGRect& rect)
{
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    QPainter& p = context->painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const CGRect b = bounds();
    const double radius = b.height() / 2;
    p.setBrush(track_);
    p.drawRoundedRect(b, radius, radius);
    const double w = filledWidth(b.width(), progress_);
    if (w > 0) {
        p.setBrush(tint_);
        p.drawRoundedRect(CGRect(b.x(), b.y(), w, b.height()), radius, radius);
    }
    p.restore();
}

} // namespace quovan
