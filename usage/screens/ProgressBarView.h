#pragma once
// The rounded bar of the summary cells: the share of the quota used (its
// labels show the percentage, "No Limit" or "Unknown") or the cellular share
// of the cycle's usage (its labels show both shares).
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

#include <QPointer>

namespace quovan {

class CGContext;

class ProgressBarView : public UIView {
    Q_OBJECT
public:
    explicit ProgressBarView(const CGRect& frame = CGRect());

    // Configures the bar the cell already made: empty, in that colour, not touchable.
    void initWithColor(const UIColor& color);
    static void drawRoundedRect(CGContext& context, const CGRect& rect, int radius, const QColor& color);
    void drawRect(const CGRect& rect) override;
    // A fraction of the quota (not capped), -1 no quota, -2 total not available.
    void setProgress(float progress);
    // The cellular share (0...1); negative when the billing cycles differ; NaN
    // when nothing was counted (both shares 0%).
    void setRatio(float ratio);

    // A rounded track of that colour in the parent, holding a new bar; the
    // cells' layout for the bar.
    static ProgressBarView* addInTrack(UIView* parent, const QColor& trackColor, UIView** track);

    float progress() const { return progress_; }
    UIColor progressColor() const { return progressColor_; }
    // The width the filled bar takes in a bar of that width.
    static double barWidth(double width, float progress);

    // Labels placed beside the bar by the cell; the cell's view tree owns them.
    QPointer<UILabel> ratioLbl, ratioUnitsLbl;
    QPointer<UILabel> primaryLbl, secondaryLbl, errorLbl;

private:
    float progress_ = 0;
    UIColor progressColor_ = UIColor::greenColor();
};

} // namespace quovan
