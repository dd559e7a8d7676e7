#include "usage/screens/ProgressBarView.h"

#include "platform/ui/CGContext.h"

#include <algorithm>
#include <cmath>

namespace quovan {

namespace {

void setText(const QPointer<UILabel>& label, const QString& text)
{
    if (label)
        label->setText(text);
}

} // namespace

ProgressBarView::ProgressBarView(const CGRect& frame) : UIView(frame) {}

ProgressBarView* ProgressBarView::addInTrack(UIView* parent, const QColor& trackColor, UIView** track)
{
    auto* holder = new UIView();
    holder->setBackgroundColor(trackColor);
    holder->layer()->setCornerRadius(4);
    holder->setUserInteractionEnabled(false);
    parent->addSubview(holder);
    auto* bar = new ProgressBarView();
    holder->addSubview(bar);
    if (track)
        *track = holder;
    return bar;
}

void ProgressBarView::initWithColor(const UIColor& color)
{
    progress_ = 0;
    progressColor_ = color;
    setUserInteractionEnabled(false);
}

double ProgressBarView::barWidth(double width, float progress)
{
    // The empty bar is an 8-point stub, and a full one never overflows.
    return progress < 1.0f ? 8.0 + (width - 8.0) * double(progress) : width;
}

void ProgressBarView::drawRoundedRect(CGContext& context, const CGRect& rect, int radius, const QColor& color)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const double r = radius, d = 2.0 * radius;
    context.setFillColor(color);
    context.fillEllipseInRect(CGRect(x, y, d, d));
    context.fillEllipseInRect(CGRect(x, y + h - d, d, d));
    context.fillEllipseInRect(CGRect(x + w - d, y + h - d, d, d));
    context.fillEllipseInRect(CGRect(x + w - d, y, d, d));
    context.fillRect(CGRect(x, y + r, d, h - d));
    context.fillRect(CGRect(x + w - d, y + r, d, h - d));
    context.fillRect(CGRect(x + r, y, w - d, h));
}

void ProgressBarView::drawRect(const CGRect& rect)
{
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    const CGRect bar(rect.x(), rect.y(), barWidth(rect.width(), progress_), rect.height());
    drawRoundedRect(*context, bar, 4, progressColor_);
}

void ProgressBarView::setProgress(float progress)
{
    progress_ = progress >= 0 ? progress : 0.0f;
    if (progress == -1.0f) {
        setText(ratioLbl, QString());
        setText(ratioUnitsLbl, QStringLiteral("No Limit"));
    } else if (progress == -2.0f) {
        setText(ratioLbl, QString());
        setText(ratioUnitsLbl, QStringLiteral("Unknown"));
    } else {
        setText(ratioLbl, QString::asprintf("%0.0f", double(progress_) * 100.0));
        setText(ratioUnitsLbl, QStringLiteral("%"));
    }
    setNeedsDisplay();
}

void ProgressBarView::setRatio(float ratio)
{
    if (ratio < 0) {
        setText(secondaryLbl, QString());
        setText(primaryLbl, QString());
        setText(errorLbl, QStringLiteral("Billing Dates Differ"));
        return;
    }
    setText(errorLbl, QString());
    if (std::isnan(ratio)) {
        // Nothing counted on either interface: no share for either, the empty bar.
        progress_ = 0;
        setText(primaryLbl, QStringLiteral("0%"));
        setText(secondaryLbl, QStringLiteral("0%"));
        setNeedsDisplay();
        return;
    }
    progress_ = std::min(ratio, 1.0f);
    setText(primaryLbl, QString::asprintf("%.0f%%", double(progress_) * 100.0));
    setText(secondaryLbl, QString::asprintf("%.0f%%", (1.0 - double(progress_)) * 100.0));
    setNeedsDisplay();
}

} // namespace quovan
