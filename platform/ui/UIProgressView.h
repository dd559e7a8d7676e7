#pragma once
// A thin bar showing a fraction done: the track, filled from the left in the
// tint colour. Values are kept in [0, 1]; NaN counts as 0, so a bad reading
// never leaves the bar stuck at an old value.
#include "platform/ui/UIView.h"

namespace quovan {

class UIProgressView : public UIView {
    Q_OBJECT
public:
    explicit UIProgressView(const CGRect& frame = CGRect());

    float progress() const { return progress_; }
    void setProgress(float progress);
    void setProgress(float progress, bool animated) { setProgress(progress); }
    QColor progressTintColor() const { return tint_; }
    void setProgressTintColor(const QColor& c);
    QColor trackTintColor() const { return track_; }
    void setTrackTintColor(const QColor& c);

    // The width of the filled part in a bar of that width.
    static double filledWidth(double width, float progress);

protected:
    void drawRect(const CGRect& rect) override;

private:
    float progress_ = 0;
    QColor tint_ = UIColor::tintColor();
    QColor track_ = UIColor::colorWithRed(0.85, 0.85, 0.87, 1);
};

} // namespace quovan
