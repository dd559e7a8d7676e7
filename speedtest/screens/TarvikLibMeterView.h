#pragma once
// The speedometer's dial and needle, both drawn as vectors (crisp at any
// pixel density): a non-linear scale from 0 to 50 Mbps whose marks sit where
// needleAngle puts them, and a needle that turns about its inner end.
// Setting a value animates the needle's angle along the scale from where it
// is drawn now; with animations off it is set at once.
#include "platform/ui/UIInterpolatedValue.h"
#include "platform/ui/UIView.h"

#include <QPixmap>
#include <QPointF>
#include <QPointer>

namespace quovan {


class TarvikLibMeterView : public UIView {
    Q_OBJECT
public:
    explicit TarvikLibMeterView(const CGRect& frame = CGRect());

    // The needle's pivot at the middle of its inner end (the anchor the
    // rotation is about).
    void initialize();

    // Radians for a rate in Mbps (0 itself one degree below the scale's start).
    static float needleAngle(float mbps);
    // Turns the needle to the rate (negative, NaN or infinite: at rest), animated.
    void setValue(float mbps);

    // Degrees: the angle drawn now and the one the needle is turning to.
    double shownAngle() const { return shownDegrees_; }
    double targetAngle() const { return targetDegrees_; }
    bool isAnimating() const { return animation_ && animation_->isRunning(); }

    // Where the dial lies in the view: its pivot and radius.
    QPointF pivot() const;
    double radius() const;
    // The needle's colour, which nothing else on the dial uses.
    static QColor needleColor() { return QColor(226, 35, 26); }

    // Paints dial and needle (the widget's own paint, and benchmarks).
    void paintMeter(QPainter& painter);

    static constexpr int kAnimationMs = 200;

Q_SIGNALS:
    // Each frame of the needle (degrees), and the end of a turn.
    void needleMoved(double degrees);
    void needleSettled(double degrees);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showAngle(double degrees);
    QRectF needleBounds(double degrees) const;
    void paintDial(QPainter& painter, const QRectF& area) const;
    void paintNeedle(QPainter& painter) const;

    QPointF anchor_{1.0, 0.5};
    double shownDegrees_ = -31;
    double targetDegrees_ = -31;
    QPointer<UIInterpolatedValue> animation_;
    QPixmap dial_; // the static dial at the last size and pixel density
};

} // namespace quovan
