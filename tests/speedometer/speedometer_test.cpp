// The speedometer: the scale's angles, the rate text, the needle as drawn
// (found by its colour) and its animation along the scale.
#include "platform/ui/UIView.h"
#include "speedtest/screens/TarvikLibMeterCell.h"
#include "speedtest/screens/TarvikLibMeterView.h"
#include "tests/support/ScreenTest.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace quovan;

namespace {

constexpr double kPi = 3.14159265358979323846;

double degrees(float radians) { return double(radians) * 180.0 / kPi; }

// Animations stay as the test found them.
struct AnimationsOn {
    bool was = UIView::areAnimationsEnabled();
    AnimationsOn() { UIView::setAnimationsEnabled(true); }
    ~AnimationsOn() { UIView::setAnimationsEnabled(was); }
};
struct AnimationsOff {
    bool was = UIView::areAnimationsEnabled();
    AnimationsOff() { UIView::setAnimationsEnabled(false); }
    ~AnimationsOff() { UIView::setAnimationsEnabled(was); }
};

// The needle's direction in a rendering of the meter: the mean of the pixels
// of the needle's colour away from the hub, seen from the pivot (0° left,
// 90° up). NaN when no such pixel is found.
double drawnNeedleDegrees(TarvikLibMeterView& meter, double pixelRatio)
{
    QImage image(QSize(int(meter.width() * pixelRatio), int(meter.height() * pixelRatio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        meter.paintMeter(p);
    }
    const QColor needle = TarvikLibMeterView::needleColor();
    const QPointF pivot = meter.pivot() * pixelRatio;
    const double hub = meter.radius() * pixelRatio * 0.15;
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - needle.red()) + std::abs(c.green() - needle.green()) + std::abs(c.blue() - needle.blue()) > 12)
                continue;
            const double dx = x + 0.5 - pivot.x(), dy = y + 0.5 - pivot.y();
            if (std::hypot(dx, dy) < hub)
                continue;
            sx += dx;
            sy += dy;
            ++n;
        }
    if (n == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return std::atan2(-sy, -sx) * 180.0 / kPi;
}

} // namespace

TEST(Speedometer, NeedleAngleFollowsTheScale)
{
    const struct {
        float mbps;
        double deg;
    } cases[] = {
        {0, -31},    {0.5f, 0},  {1, 30},    {2, 45},    {3, 60},    {5, 90},     {7.5f, 105},
        {10, 120},   {20, 150},  {30, 180},  {40, 195},  {50, 210},  {100, 210},  {1e9f, 210},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(degrees(TarvikLibMeterView::needleAngle(c.mbps)), c.deg, 1e-4) << c.mbps;
    EXPECT_FLOAT_EQ(TarvikLibMeterView::needleAngle(50), 3.6651914f);
    EXPECT_FLOAT_EQ(TarvikLibMeterView::needleAngle(100), 3.6651914f);

    // Just above 0 the needle is just above -30: one degree above its rest.
    const double tiny = degrees(TarvikLibMeterView::needleAngle(1e-6f));
    EXPECT_GT(tiny, -30.0);
    EXPECT_LT(tiny, -29.99);
}

TEST(Speedometer, RateTextAndNeedleForEveryKindOfReading)
{
    AnimationsOff off;
    TarvikLibMeterCell cell;
    cell.setFrame(CGRect(0, 0, 390, 230));
    cell.layoutIfNeeded();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float bytesPerSecond;
        const char* text;
        double deg;
    } cases[] = {
        {0, "--.--", -31},
        {1250000, "10.00", 120},    // whatever unit the result rows use
        {62500, "0.50", 0},
        {5000000, "40.00", 195},
        {-125000, "--.--", -31},
        {std::numeric_limits<float>::quiet_NaN(), "--.--", -31},
        {inf, "--.--", -31},
        {-inf, "--.--", -31},
        {1.25e9f, "10000.00", 210}, // 10 Gbit/s
    };
    for (const auto& c : cases) {
        cell.updateValue(c.bytesPerSecond, 2);
        EXPECT_EQ(cell.valLbl->text(), QString::fromLatin1(c.text)) << c.bytesPerSecond;
        EXPECT_NEAR(cell.meterView->shownAngle(), c.deg, 1e-3) << c.bytesPerSecond;
    }
    EXPECT_EQ(cell.valUnitsLbl->text(), QStringLiteral("Mbps"));

    // 10 Gbit/s fits its label once the font is fitted (nothing is cut off).
    cell.updateValue(1.25e9f, 0);
    QFont f = cell.valLbl->font();
    const double width = cell.valLbl->bounds().width();
    const double advance = QFontMetricsF(f).horizontalAdvance(cell.valLbl->text());
    if (advance > width)
        f.setPixelSize(int(f.pixelSize() * width / advance));
    EXPECT_GE(f.pixelSize(), 10) << "the fitted text is still readable";
    EXPECT_LE(QFontMetricsF(f).horizontalAdvance(cell.valLbl->text()), width);

    // A negative value given to the view itself rests the needle.
    cell.meterView->setValue(20);
    cell.meterView->setValue(-3);
    EXPECT_NEAR(cell.meterView->shownAngle(), -31, 1e-4);
}

TEST(Speedometer, TheDrawnNeedlePointsWhereTheScaleSays)
{
    AnimationsOff off;
    for (const auto& [w, h] : {std::pair{378, 207}, std::pair{736, 452}}) {
        TarvikLibMeterView meter(CGRect(0, 0, w, h));
        for (double ratio : {1.0, 2.0}) {
            meter.setValue(0);
            EXPECT_NEAR(drawnNeedleDegrees(meter, ratio), -31, 2) << w << " at " << ratio;
            meter.setValue(10);
            EXPECT_NEAR(drawnNeedleDegrees(meter, ratio), 120, 2) << w << " at " << ratio;
        }
    }
}

TEST(Speedometer, TheNeedleTurnsAlongTheScaleNotThroughTheEmptyBottom)
{
    AnimationsOn on;
    TarvikLibMeterView meter(CGRect(0, 0, 378, 207));
    meter.setValue(0);
    ASSERT_NEAR(meter.shownAngle(), -31, 1e-9);

    QList<double> frames;
    QObject::connect(&meter, &TarvikLibMeterView::needleMoved, [&](double d) { frames << d; });
    QSignalSpy settled(&meter, &TarvikLibMeterView::needleSettled);
    meter.setValue(40);
    EXPECT_TRUE(meter.isAnimating());
    ASSERT_TRUE(settled.wait(5000));
    EXPECT_NEAR(meter.shownAngle(), 195, 1e-3);
    ASSERT_GE(frames.size(), 2);
    bool passedUp = false;
    for (double d : frames) {
        EXPECT_GE(d, -31 - 1e-3);
        EXPECT_LE(d, 195 + 1e-3);
        passedUp = passedUp || std::abs(d - 90) < 45;
    }
    EXPECT_TRUE(passedUp) << "no frame near the top of the dial";
    for (int i = 1; i < frames.size(); ++i)
        EXPECT_GE(frames[i], frames[i - 1] - 1e-9) << "the needle went back";

    // A new value while turning starts from the angle drawn now.
    meter.setValue(0.5f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return meter.shownAngle() < 150; }, 5000));
    const double now = meter.shownAngle();
    frames.clear();
    settled.clear();
    meter.setValue(40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frames.isEmpty(); }, 5000));
    EXPECT_NEAR(frames.first(), now, 5) << "the first frame is where the needle was";
    ASSERT_TRUE(settled.wait(5000));
    EXPECT_NEAR(meter.shownAngle(), 195, 1e-3);
}

TEST(Speedometer, CellScreenshotsInBothRowSizes)
{
    AnimationsOff off;
    for (const auto& [name, w, h] : {std::tuple{"phone", 390, 230}, std::tuple{"pad", 768, 500}}) {
        TarvikLibMeterCell cell;
        cell.setFrame(CGRect(0, 0, w, h));
        cell.ifaIcon->setImage(UIImage::imageNamed(QStringLiteral("WifiIconBlue32.png")));
        cell.statusLbl->setText(QStringLiteral("Pinging Server"));
        cell.progress->setProgress(0.4f);
        cell.updateValue(2500000, 0);
        cell.layoutIfNeeded();
        const QImage shot = grabView(&cell);
        saveScreenshotIfAsked(shot, QStringLiteral("speedometer_%1").arg(QString::fromLatin1(name)));
        EXPECT_FALSE(isBlankImage(shot));
        EXPECT_GT(distinctColours(shot), 10);
        // The texts sit inside the dial's area, one under the other.
        EXPECT_LE(cell.valLbl->frame().bottom(), cell.valUnitsLbl->frame().top() + 0.01);
        EXPECT_LE(cell.valUnitsLbl->frame().bottom(), cell.statusLbl->frame().top() + 0.01);
        EXPECT_LE(cell.statusLbl->frame().bottom(), cell.progress->frame().top());
    }
}
