// Painted view animations: opacity and a scale about the anchor point drawn
// on their way to the final values, and the general interpolated value.
#include "platform/ui/UIKit.h"
#include "platform/ui/UIInterpolatedValue.h"
#include "tests/support/ScreenTest.h"
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace quovan {
namespace {

// Animations on for one test, back to the platform's default after.
struct AnimationsOn {
    AnimationsOn() { UIView::setAnimationsEnabled(true); }
    ~AnimationsOn() { UIView::setAnimationsEnabled(false); }
};

// Runs the event loop until done() holds (bounded by a generous guard, not a timing check).
template <class F>
bool waitFor(F done)
{
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(10000);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    if (!done())
        loop.exec();
    return done();
}

struct Painted {
    UIView parent{CGRect(0, 0, 100, 100)};
    UIView* box = new UIView(CGRect(0, 0, 100, 100));
    Painted()
    {
        parent.setBackgroundColor(Qt::white);
        box->setBackgroundColor(Qt::red);
        parent.addSubview(box);
    }
    bool redAt(int x, int y)
    {
        const QColor c = grabView(&parent).pixelColor(x, y);
        return c.red() > 200 && c.green() < 80;
    }
};

TEST(PaintedAnimations, ScaleIsPaintedAboutTheAnchorAndOpacityBlends)
{
    struct Case {
        QPointF anchor;
        QPoint inside, outside;
    };
    for (const Case& c : {Case{{0, 0}, {20, 20}, {80, 80}}, Case{{1, 1}, {80, 80}, {20, 20}},
                          Case{{0.5, 0.5}, {50, 50}, {10, 10}}}) {
        Painted p;
        p.box->layer()->setAnchorPoint(c.anchor);
        p.box->setTransform(CGAffineTransformMakeScale(0.5, 0.5));
        EXPECT_TRUE(p.redAt(c.inside.x(), c.inside.y())) << c.anchor.x();
        EXPECT_FALSE(p.redAt(c.outside.x(), c.outside.y())) << c.anchor.x();
        EXPECT_EQ(p.box->frame(), CGRect(0, 0, 100, 100)) << "the widget keeps its geometry";
    }
    Painted p;
    p.box->setAlpha(0.5);
    const QColor half = grabView(&p.parent).pixelColor(50, 50);
    EXPECT_NEAR(half.green(), 127, 3) << "red at half opacity over white";
    p.box->setAlpha(0);
    EXPECT_EQ(grabView(&p.parent).pixelColor(50, 50), QColor(Qt::white));
    p.box->setAlpha(1);
    p.box->setTransform(QTransform());
    EXPECT_EQ(p.box->graphicsEffect(), nullptr) << "nothing extra painted at rest";
}

TEST(PaintedAnimations, AnimationsOffGiveFinalValuesAtOnceAndCompletionsInOrder)
{
    ASSERT_FALSE(UIView::areAnimationsEnabled());
    Painted p;
    std::vector<std::string> order;
    UIView::animateWithDuration(0.3, [&] {
        p.box->setAlpha(0.1);
        p.box->setTransform(CGAffineTransformMakeScale(0.1, 0.1));
    }, [&](bool finished) { order.push_back(finished ? "shrink" : "shrink unfinished"); });
    EXPECT_DOUBLE_EQ(p.box->presentedAlpha(), 0.1);
    EXPECT_EQ(p.box->presentedTransform(), CGAffineTransformMakeScale(0.1, 0.1));
    double angle = 0;
    UIInterpolatedValue::animate(p.box, 0, 195, 2.0, 0, [&](double v) { angle = v; }, [&](bool) { order.push_back("needle"); });
    EXPECT_DOUBLE_EQ(angle, 195);
    UIView::animateWithDuration(0, [] {}, [&](bool) { order.push_back("third"); });
    EXPECT_TRUE(order.empty()) << "completions wait for the event loop";
    settle();
    EXPECT_EQ(order, (std::vector<std::string>{"shrink", "needle", "third"}));
}

TEST(PaintedAnimations, BlockChangesArePaintedOnTheirWayWhileTheModelIsFinal)
{
    AnimationsOn on;
    Painted p;
    p.parent.show();
    p.box->setAlpha(0);
    p.box->setTransform(CGAffineTransformMakeScale(0.1, 0.1));
    std::vector<double> alphas, scales;
    bool done = false;
    UIView::animateWithDuration(0.15, [&] {
        p.box->setAlpha(1);
        p.box->setTransform(CGAffineTransformMakeScale(1.05, 1.05));
    }, [&](bool finished) { done = finished; });
    EXPECT_DOUBLE_EQ(p.box->alpha(), 1) << "the model value is final at once";
    EXPECT_DOUBLE_EQ(p.box->presentedAlpha(), 0) << "the painting starts where it was";
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        alphas.push_back(p.box->presentedAlpha());
        scales.push_back(p.box->presentedTransform().m11());
    });
    sampler.start(5);
    ASSERT_TRUE(waitFor([&] { return done && p.box->presentedAlpha() == 1; }));
    sampler.stop();
    EXPECT_TRUE(std::any_of(alphas.begin(), alphas.end(), [](double a) { return a > 0.01 && a < 0.99; }))
        << "in-between opacities were painted";
    EXPECT_TRUE(std::is_sorted(alphas.begin(), alphas.end()));
    EXPECT_TRUE(std::all_of(scales.begin(), scales.end(), [](double k) { return k >= 0.1 - 1e-9 && k <= 1.05 + 1e-9; }));
    EXPECT_DOUBLE_EQ(p.box->presentedTransform().m11(), 1.05);
}

TEST(PaintedAnimations, InterpolatedValueStopsAndDiesWithItsOwner)
{
    AnimationsOn on;
    std::vector<double> seen;
    std::vector<bool> endings;
    auto* owner = new QObject;
    auto* value = UIInterpolatedValue::animate(owner, -31, 195, 10.0, 0, [&](double v) { seen.push_back(v); },
                                               [&](bool finished) { endings.push_back(finished); });
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(seen.front(), -31) << "starts at the start value";
    value->stop();
    EXPECT_EQ(endings, std::vector<bool>{false});
    settle();

    // Its owner goes mid-way: no completion, no setter call afterwards.
    bool called = false;
    UIInterpolatedValue::animate(owner, 0, 1, 10.0, 0.5, [&](double) {}, [&](bool) { called = true; });
    delete owner;
    settle();
    EXPECT_FALSE(called);
}

} // namespace
} // namespace quovan
