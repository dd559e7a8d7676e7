#include "platform/ui/UILabel.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UITableViewCell.h"
#include <QFontMetricsF>

namespace quovan {

UILabel::UILabel(const CGRect& frame) : UIView(frame)
{
    setUserInteractionEnabled(false);
}

void UILabel::setText(const QString& text)
{
    if (text == text_ && text.isNull() == text_.isNull())
        return;
    text_ = text;
    textWidth_.reset();
    sizeChanged();
    update();
}

void UILabel::sizeChanged()
{
    // A cell sizes its labels by their texts: a new text is laid out again
    // with its row (once per pass, however many labels change).
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* cell = qobject_cast<UITableViewCell*>(w)) {
            // The cell's own layout sets what it measures: no second pass for that.
            if (!cell->isLayingOut())
                cell->setNeedsLayout();
            return;
        }
}

void UILabel::setFont(const UIFont& font)
{
    if (font == font_)
        return;
    font_ = font;
    textWidth_.reset();
    sizeChanged();
    update();
}

void UILabel::setTextColor(const QColor& c)
{
    color_ = c;
    update();
}

void UILabel::setHighlightedTextColor(const QColor& c)
{
    highlightedColor_ = c;
    update();
}

void UILabel::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    update();
}

void UILabel::setTextAlignment(int alignment)
{
    alignment_ = alignment;
    update();
}

void UILabel::setNumberOfLines(int lines)
{
    lines_ = std::max(0, lines);
    sizeChanged();
    update();
}

void UILabel::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    adjusts_ = adjusts;
    sizeChanged();
    update();
}

void UILabel::setMinimumScaleFactor(double factor)
{
    minScale_ = std::clamp(factor, 0.0, 1.0);
    sizeChanged();
    update();
}

double UILabel::lineWidth() const
{
    if (!textWidth_)
        textWidth_ = QFontMetricsF(font_).horizontalAdvance(text_);
    return *textWidth_;
}

UIFont UILabel::fittedFont(double width) const
{
    QFont f = font_;
    if (!adjusts_ || lines_ != 1 || width <= 0 || f.pixelSize() <= 0)
        return f;
    const double w = lineWidth();
    if (w > width) {
        const int floor = std::max(6, int(std::ceil(font_.pixelSize() * minScale_)));
        f.setPixelSize(std::max(floor, int(f.pixelSize() * width / w)));
    }
    return f;
}

void UILabel::setEnabled(bool enabled)
{
    enabled_ = enabled;
    update();
}

QColor UILabel::currentTextColor() const
{
    QColor c = highlighted_ && highlightedColor_.isValid() ? highlightedColor_ : color_;
    if (!enabled_)
        c.setAlphaF(c.alphaF() * 0.45f);
    return c;
}

int UILabel::qtFlags() const
{
    int h = Qt::AlignLeft;
    if (alignment_ == NSTextAlignmentCenter)
        h = Qt::AlignHCenter;
    else if (alignment_ == NSTextAlignmentRight)
        h = Qt::AlignRight;
    else if (alignment_ == NSTextAlignmentJustified)
        h = Qt::AlignJustify;
    return h | Qt::AlignVCenter | (lines_ == 1 ? Qt::TextSingleLine : Qt::TextWordWrap);
}

CGSize UILabel::sizeThatFits(const CGSize& size) const
{
    const QFontMetricsF fm(font_);
    if (text_.isEmpty())
        return CGSize(0, 0);
    if (lines_ == 1)
        return CGSize(std::ceil(lineWidth()), std::ceil(fm.height()));
    const double width = size.width() > 0 ? size.width() : 10000;
    QRectF r = fm.boundingRect(QRectF(0, 0, width, 100000), Qt::TextWordWrap, text_);
    double h = r.height();
    if (lines_ > 0)
        h = std::min(h, lines_ * fm.lineSpacing());
    return CGSize(std::ceil(r.width()), std::ceil(h));
}

void UILabel::drawRect(const CGRect& rect)
{
    if (text_.isEmpty())
        return;
    QPainter& p = UIGraphicsGetCurrentContext()->painter();
    const QFont f = fittedFont(rect.width());
    p.setFont(f);
    p.setPen(currentTextColor());
    QString shown = text_;
    // Measuring is the dear part of a label: elide only what does not fit.
    const bool fits = f == font_ && lineWidth() <= rect.width();
    if (lines_ == 1 && !fits)
        shown = QFontMetricsF(f).elidedText(text_, Qt::ElideRight, rect.width());
    p.drawText(rect, qtFlags(), shown);
}

void UILabel::copy() { UIPasteboard::generalPasteboard()->setString(text_); }

} // namespace quovan
