#pragma once
// The few layer properties views use: corner radius, border, shadow.
#include "platform/ui/UIKitTypes.h"
#include <QColor>
#include <QWidget>

namespace quovan {

class CALayer {
public:
    explicit CALayer(QWidget* owner) : owner_(owner) {}
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { cornerRadius_ = r; owner_->update(); }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { borderWidth_ = w; owner_->update(); }
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& c) { borderColor_ = c; owner_->update(); }
    bool masksToBounds() const { return masks_; }
    void setMasksToBounds(bool m) { masks_ = m; }
    // The point (in unit coordinates of the bounds) that scaling is about.
    QPointF anchorPoint() const { return anchor_; }
    void setAnchorPoint(const QPointF& p) { anchor_ = p; }

private:
    QWidget* owner_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    QColor borderColor_ = Qt::black;
    bool masks_ = false;
    QPointF anchor_{0.5, 0.5};
};

} // namespace quovan
