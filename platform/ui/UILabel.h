#pragma once
// Text in one font and colour; a null text shows as empty; the highlighted
// state shows the highlighted colour.
#include "platform/ui/UIFont.h"
#include "platform/ui/UIView.h"
#include <optional>

namespace quovan {

class UILabel : public UIView {
    Q_OBJECT
public:
    explicit UILabel(const CGRect& frame = CGRect());

    QString text() const { return text_; }
    void setText(const QString& text); // shown as plain text, never as markup
    UIFont font() const { return font_; }
    void setFont(const UIFont& font);
    QColor textColor() const { return color_; }
    void setTextColor(const QColor& c);
    QColor highlightedTextColor() const { return highlightedColor_; }
    void setHighlightedTextColor(const QColor& c);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    int textAlignment() const { return alignment_; }
    void setTextAlignment(int alignment);
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int lines); // 0: as many as needed
    bool adjustsFontSizeToFitWidth() const { return adjusts_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    // How far a fitting font may shrink (0: down to 6 px); below it the text is elided.
    double minimumScaleFactor() const { return minScale_; }
    void setMinimumScaleFactor(double factor);
    // The font the text is drawn in within that width (shrunk when it adjusts).
    UIFont fittedFont(double width) const;
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    CGSize sizeThatFits(const CGSize& size) const override;
    // The colour the text is painted in now.
    QColor currentTextColor() const;

    bool canPerformCopy() const override { return true; }
    void copy() override;

protected:
    void drawRect(const CGRect& rect) override;

private:
    int qtFlags() const;
    void sizeChanged();
    // The text's width on one line in the label's font (kept until either changes).
    double lineWidth() const;
    mutable std::optional<double> textWidth_;
    QString text_;
    UIFont font_ = UIFont::systemFontOfSize(17);
    QColor color_ = Qt::black;
    QColor highlightedColor_;
    bool highlighted_ = false;
    int alignment_ = NSTextAlignmentLeft;
    int lines_ = 1;
    bool adjusts_ = false;
    double minScale_ = 0;
    bool enabled_ = true;
};

} // namespace quovan
