#include "speedtest/screens/TarvikLibMeterView.h"

#include "platform/ui/UIInterpolatedValue.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace quovan {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRestDegrees = -31;
// Below the pivot the dial reaches sin(31°) of its radius; room for the
// rate text is left there too.
constexpr double kBelowPivot = 0.64;
constexpr double kNeedleLength = 0.76; // of the radius

double toRadians(double degrees) { return degrees * kPi / 180.0; }

// The unit vector of a needle at that angle: 0° points left, 90° up.
QPointF direction(double degrees)
{
    const double a = toRadians(degrees);
    return QPointF(-std::cos(a), -std::sin(a));
}

struct Mark {
    float mbps;
    const char* label; // null: a minor mark
};
constexpr Mark kMarks[] = {{0, "0"},  {0.5f, nullptr}, {1, "1"},  {2, nullptr},  {3, "3"},   {4, nullptr},
                           {5, "5"},  {7.5f, nullptr}, {10, "10"}, {15, nullptr}, {20, "20"}, {25, nullptr},
                           {30, "30"}, {40, nullptr},  {50, "50"}};

// Marks use the scale's own angles; the 0 mark sits at the scale's start,
// the needle's rest one degree below it.
double markDegrees(float mbps)
{
    return mbps == 0 ? -30.0 : double(TarvikLibMeterView::needleAngle(mbps)) * 180.0 / kPi;
}

} // namespace

TarvikLibMeterView::TarvikLibMeterView(const CGRect& frame) : UIView(frame) { initialize(); }

void TarvikLibMeterView::initialize()
{
    anchor_ = QPointF(1.0, 0.5);
    setUserInteractionEnabled(false);
}

float TarvikLibMeterView::needleAngle(float v)
{
    float degrees;
    if (v == 0.0f)
        degrees = -31.0f;
    else if (v <= 1.0f)
        degrees = -30.0f + v * (60.0f / 1.0f);
    else if (v <= 3.0f)
        degrees = 30.0f + (v - 1.0f) * (30.0f / 2.0f);
    else if (v <= 5.0f)
        degrees = 60.0f + (v - 3.0f) * (30.0f / 2.0f);
    else if (v <= 10.0f)
        degrees = 90.0f + (v - 5.0f) * (30.0f / 5.0f);
    else if (v <= 30.0f)
        degrees = 120.0f + (v - 10.0f) * (60.0f / 20.0f);
    else if (v <= 50.0f)
        degrees = 180.0f + (v - 30.0f) * (30.0f / 20.0f);
    else
        degrees = 210.0f;
    return float(double(degrees) * kPi / 180.0);
}

void TarvikLibMeterView::setValue(float mbps)
{
    // NaN and infinities are no reading: the needle rests, as at 0.
    const float v = std::isfinite(mbps) ? std::max(0.0f, mbps) : 0.0f;
    targetDegrees_ = double(needleAngle(v)) * 180.0 / kPi;
    if (animation_)
        animation_->stop();
    // Along the scale from the angle drawn now, never the short way through
    // the dial's empty bottom.
    const double target = targetDegrees_;
    animation_ = UIInterpolatedValue::animate(
        this, shownDegrees_, target, kAnimationMs / 1000.0, 0, [this](double degrees) { showAngle(degrees); },
        [self = QPointer<TarvikLibMeterView>(this), target](bool finished) {
            // With animations off this runs on a later pass: the view may be gone.
            if (finished && self)
                Q_EMIT self->needleSettled(target);
        });
}

QRectF TarvikLibMeterView::needleBounds(double degrees) const
{
    const double r = radius();
    const QPointF c = pivot();
    const QPointF tip = c + direction(degrees) * (r * kNeedleLength);
    const double pad = std::max(r * 0.07, 2.0) + 2;
    return QRectF(c, tip).normalized().adjusted(-pad, -pad, pad, pad);
}

void TarvikLibMeterView::showAngle(double degrees)
{
    // Only where the needle was and is now: the dial is not drawn again for
    // every frame of a turn.
    const QRectF before = needleBounds(shownDegrees_);
    shownDegrees_ = degrees;
    update(before.united(needleBounds(degrees)).toAlignedRect());
    Q_EMIT needleMoved(degrees);
}

QPointF TarvikLibMeterView::pivot() const
{
    const CGRect b = bounds();
    const double r = radius();
    return QPointF(b.width() / 2, (b.height() - (1 + kBelowPivot) * r) / 2 + r);
}

double TarvikLibMeterView::radius() const
{
    const CGRect b = bounds();
    return std::max(0.0, std::min((b.width() - 4) / 2, (b.height() - 4) / (1 + kBelowPivot)));
}

void TarvikLibMeterView::resizeEvent(QResizeEvent* event)
{
    dial_ = QPixmap();
    UIView::resizeEvent(event);
}

void TarvikLibMeterView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBackground(painter);
    paintMeter(painter);
}

void TarvikLibMeterView::paintMeter(QPainter& painter)
{
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize size = QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (size.isEmpty())
        return;
    if (dial_.isNull() || dial_.size() != size) {
        dial_ = QPixmap(size);
        dial_.setDevicePixelRatio(dpr);
        dial_.fill(Qt::transparent);
        QPainter p(&dial_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        paintDial(p, QRectF(0, 0, width(), height()));
    }
    painter.drawPixmap(QPointF(0, 0), dial_);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintNeedle(painter);
    painter.restore();
}

void TarvikLibMeterView::paintDial(QPainter& p, const QRectF&) const
{
    const double r = radius();
    if (r <= 0)
        return;
    const QPointF c = pivot();

    QRadialGradient face(c, r);
    face.setColorAt(0, QColor(252, 252, 253));
    face.setColorAt(1, QColor(228, 231, 236));
    // The face: a pale disc with a grey rim, cut flat below the scale's ends.
    const double cut = 38; // degrees below the horizontal on either side
    QPainterPath disc;
    const QRectF outer(c.x() - r, c.y() - r, 2 * r, 2 * r);
    disc.arcMoveTo(outer, -cut);
    disc.arcTo(outer, -cut, 180 + 2 * cut);
    disc.closeSubpath();
    p.setPen(QPen(QColor(150, 156, 166), std::max(1.0, r * 0.02)));
    p.setBrush(face);
    p.drawPath(disc);

    // The band along the scale, from its start to 50 Mbps.
    const double band = r * 0.08;
    const double bandR = r * 0.86;
    QPainterPath arc;
    const QRectF arcRect(c.x() - bandR, c.y() - bandR, 2 * bandR, 2 * bandR);
    // Qt's angles run anticlockwise from 3 o'clock; ours clockwise from 9 o'clock.
    auto qtAngle = [](double degrees) { return 180.0 - degrees; };
    arc.arcMoveTo(arcRect, qtAngle(markDegrees(0)));
    arc.arcTo(arcRect, qtAngle(markDegrees(0)), -(markDegrees(50) - markDegrees(0)));
    QConicalGradient sweep(c, 0);
    sweep.setColorAt(0.0, QColor(40, 120, 200));
    sweep.setColorAt(0.5, QColor(60, 170, 230));
    sweep.setColorAt(1.0, QColor(40, 120, 200));
    p.setPen(QPen(QBrush(sweep), band, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);

    // Marks and their numbers, placed by the scale itself.
    QFont font = p.font();
    font.setPixelSize(std::max(6, int(r * 0.12)));
    font.setBold(true);
    p.setFont(font);
    for (const Mark& m : kMarks) {
        const double deg = markDegrees(m.mbps);
        const QPointF d = direction(deg);
        const bool major = m.label != nullptr;
        const double outer = bandR + band / 2;
        const double inner = bandR - band / 2 - (major ? r * 0.08 : r * 0.03);
        p.setPen(QPen(QColor(45, 50, 60), major ? std::max(1.0, r * 0.018) : std::max(0.8, r * 0.01), Qt::SolidLine, Qt::FlatCap));
        p.drawLine(c + d * inner, c + d * outer);
        if (major) {
            const QPointF at = c + d * (inner - r * 0.11);
            const QRectF box(at.x() - r * 0.15, at.y() - r * 0.08, r * 0.3, r * 0.16);
            p.setPen(QColor(45, 50, 60));
            p.drawText(box, Qt::AlignCenter, QString::fromLatin1(m.label));
        }
    }
}

void TarvikLibMeterView::paintNeedle(QPainter& p) const
{
    const double r = radius();
    if (r <= 0)
        return;
    const QPointF c = pivot();
    // Drawn pointing left from its pivot (the inner end), then turned.
    const double length = r * kNeedleLength;
    const double half = std::max(1.5, r * 0.035);
    p.save();
    p.translate(c);
    p.rotate(shownDegrees_);
    // The needle's box has its anchor (the pivot) at the origin.
    const QRectF box(-length * anchor_.x(), -2 * half * anchor_.y(), length, 2 * half);
    QPainterPath needle;
    needle.moveTo(box.right(), box.top());
    needle.lineTo(box.left(), box.center().y() - half * 0.25);
    needle.lineTo(box.left(), box.center().y() + half * 0.25);
    needle.lineTo(box.right(), box.bottom());
    needle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(needleColor());
    p.drawPath(needle);
    p.restore();
    // The hub over the pivot.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 64, 72));
    p.drawEllipse(c, r * 0.07, r * 0.07);
}

} // namespace quovan
