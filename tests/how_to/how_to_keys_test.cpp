// The how-to pager by keyboard, wheel and touchpad: the arrows and page keys
// turn the page, so do wheel turns a page does not scroll by (one page a
// gesture), the dots take a click, and nothing turns twice for a held key or
// for keys pressed while a page slides across.
#include "tests/how_to/PagerScene.h"
#include <QApplication>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace quovan {
namespace {

struct KeyPager : PagerScene {
    int page() const
    {
        const UIViewController* pages[] = {pager->view1().get(), pager->view2().get(), pager->view3().get(), pager->view4().get()};
        for (int i = 0; i < 4; ++i)
            if (shown() == pages[i])
                return i;
        return -1;
    }
    void press(int key, bool held = false)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), held);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(), held);
        QApplication::sendEvent(target, &up);
    }
    // A wheel or touchpad event over the middle of the page shown.
    void wheel(QPoint angle, QPoint pixels = QPoint())
    {
        QWidget* page = shown()->view();
        const QPointF at(page->width() / 2.0, page->height() / 2.0);
        QWheelEvent e(at, page->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // As from the window system (sendEvent would make it our own): it goes up
        // to the pager when the page does not scroll by it.
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(page, &e);
    }
};

TEST(HowToKeys, ArrowsAndPageKeysTurnThePageInACircleAndAHeldKeyTurnsOne)
{
    KeyPager s;
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "the pager has the keyboard once shown";
    EXPECT_TRUE(focus == s.pager->pageController()->view() || s.pager->pageController()->view()->isAncestorOf(focus));
    struct Step {
        int key;
        bool held;
        int page;
    };
    const Step steps[] = {
        {Qt::Key_Right, false, 1}, {Qt::Key_PageDown, false, 2}, {Qt::Key_Right, true, 2}, {Qt::Key_Right, false, 3},
        {Qt::Key_Right, false, 0}, {Qt::Key_Left, false, 3},     {Qt::Key_PageUp, false, 2}, {Qt::Key_Left, true, 2},
    };
    for (const Step& step : steps) {
        s.press(step.key, step.held);
        EXPECT_EQ(s.page(), step.page) << "key " << step.key << (step.held ? " held" : "");
        EXPECT_EQ(s.dot(), step.page);
    }
}

TEST(HowToKeys, WheelAndTouchpadTurnOnePageAGesture)
{
    KeyPager s;
    // Sideways on a touchpad: a run of small steps is one turn.
    for (int i = 0; i < 10; ++i)
        s.wheel(QPoint(-30, 0), QPoint(-20, 0));
    EXPECT_EQ(s.page(), 1);
    QTest::qWait(400); // the gesture has ended
    for (int i = 0; i < 10; ++i)
        s.wheel(QPoint(30, 0), QPoint(20, 0));
    EXPECT_EQ(s.page(), 0);
    QTest::qWait(400);
    // A mouse wheel's notch, on a page that has no more to scroll that way.
    s.wheel(QPoint(0, 120));
    EXPECT_EQ(s.page(), 3) << "up, at the top of the page: the page before";
}

TEST(HowToKeys, TheDotsTakeAClick)
{
    KeyPager s;
    UIPageControl* dots = s.pager->pageController()->pageControl();
    // A click lands on whatever the window has at that point, as a user's does.
    auto clickBeside = [&](int dot, double dx) {
        const QPoint at = dots->mapTo(&s.window, QPoint(int(dots->rectForDot(dot).center().x() + dx), int(dots->bounds().height() / 2)));
        QWidget* hit = s.window.childAt(at);
        ASSERT_NE(hit, nullptr);
        tapView(hit, hit->mapFrom(&s.window, at));
    };
    clickBeside(0, 16);
    EXPECT_EQ(s.page(), 1);
    EXPECT_EQ(s.dot(), 1);
    clickBeside(1, -16);
    EXPECT_EQ(s.page(), 0);
    EXPECT_EQ(s.dot(), 0);
}

TEST(HowToKeys, KeysWhileAPageSlidesAcrossChangeNothing)
{
    UIView::setAnimationsEnabled(true);
    {
        KeyPager s;
        s.press(Qt::Key_Right);
        ASSERT_TRUE(s.pager->pageController()->isTurning());
        EXPECT_EQ(s.page(), 1) << "the new page is in place at once, under the slide";
        s.press(Qt::Key_Right);
        s.press(Qt::Key_Left);
        s.wheel(QPoint(-120, 0));
        EXPECT_EQ(s.page(), 1);
        ASSERT_TRUE(waitUntil([&] { return !s.pager->pageController()->isTurning(); }));
        s.press(Qt::Key_Right);
        EXPECT_EQ(s.page(), 2);
        ASSERT_TRUE(waitUntil([&] { return !s.pager->pageController()->isTurning(); }));
    }
    UIView::setAnimationsEnabled(false);
}

} // namespace
} // namespace quovan
