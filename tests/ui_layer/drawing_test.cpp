// drawRect and the graphics context: fills, paths, clipping, gradients,
// shadows and transparency layers land where they are asked.
#include "tests/support/ScreenTest.h"
#include "tests/ui_layer/DemoScene.h"
#include <gtest/gtest.h>

namespace quovan {
namespace {

class Canvas : public UIView {
public:
    using UIView::UIView;
    std::function<void(CGContext&)> draw;
    int draws = 0;

protected:
    void drawRect(const CGRect&) override
    {
        ++draws;
        if (CGContext* c = UIGraphicsGetCurrentContext(); c && draw)
            draw(*c);
    }
};

QColor at(const QImage& img, int x, int y) { return img.pixelColor(x, y); }

TEST(Drawing, FillsPathsAndClipping)
{
    Canvas v(CGRect(0, 0, 100, 100));
    v.setBackgroundColor(UIColor::whiteColor());
    v.draw = [](CGContext& c) {
        c.setFillColor(UIColor::redColor());
        c.fillRect(CGRect(0, 0, 50, 50));
        c.setFillColor(UIColor::blueColor());
        c.fillEllipseInRect(CGRect(60, 60, 30, 30));
        // A triangle clipped to the right half.
        c.saveGState();
        c.beginPath();
        c.addRect(CGRect(50, 0, 50, 50));
        c.clip();
        c.beginPath();
        c.moveToPoint(40, 0);
        c.addLineToPoint(100, 0);
        c.addCurveToPoint(100, 20, 100, 30, 100, 50);
        c.closePath();
        c.setFillColor(UIColor::greenColor());
        c.fillPath();
        c.restoreGState();
    };
    const QImage img = grabView(&v);
    EXPECT_EQ(at(img, 10, 10), QColor(Qt::red));
    EXPECT_EQ(at(img, 75, 75), QColor(Qt::blue));
    EXPECT_EQ(at(img, 95, 5), QColor(Qt::green));
    EXPECT_EQ(at(img, 45, 1), QColor(Qt::red)) << "the clip kept the triangle out of the left half";
    EXPECT_EQ(at(img, 55, 95), QColor(Qt::white));
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr) << "a context only while drawRect runs";
}

TEST(Drawing, GradientShadowAndTransparencyLayer)
{
    Canvas v(CGRect(0, 0, 100, 100));
    v.setBackgroundColor(UIColor::whiteColor());
    v.draw = [](CGContext& c) {
        c.saveGState();
        c.beginPath();
        c.addRect(CGRect(0, 0, 100, 20));
        c.clip();
        c.drawLinearGradient({{0, UIColor::blackColor()}, {1, UIColor::whiteColor()}}, CGPoint(0, 0), CGPoint(100, 0));
        c.restoreGState();
        c.setShadow(CGSize(6, 6), 0, UIColor::colorWithWhite(0, 1));
        c.beginTransparencyLayer();
        c.setFillColor(UIColor::redColor());
        c.fillRect(CGRect(30, 40, 20, 20));
        c.endTransparencyLayer();
    };
    const QImage img = grabView(&v);
    EXPECT_LT(at(img, 5, 10).lightness(), 40);
    EXPECT_GT(at(img, 95, 10).lightness(), 215);
    EXPECT_EQ(at(img, 40, 50), QColor(Qt::red));
    EXPECT_EQ(at(img, 53, 63), QColor(Qt::black)) << "the group's shadow falls down and right";
    EXPECT_EQ(at(img, 25, 45), QColor(Qt::white));
}

TEST(Drawing, SetNeedsDisplayRepaintsAndCornersAreRounded)
{
    Canvas v(CGRect(0, 0, 40, 40));
    v.setBackgroundColor(UIColor::blackColor());
    v.layer()->setCornerRadius(10);
    const QImage img = grabView(&v);
    EXPECT_EQ(at(img, 20, 20), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0) << "the corner is outside the rounded background";
    const int before = v.draws;
    v.setNeedsDisplay();
    grabView(&v);
    EXPECT_GT(v.draws, before);
}

} // namespace
} // namespace quovan
