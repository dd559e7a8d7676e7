// The how-to pager: four pages in a circle, page dots, scrolling pages, each
// page drawn in both idioms.
#include "platform/ui/UIKit.h"
#include "tests/how_to/PagerScene.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/ScreenTest.h"
#include "usage/screens/QuovanSummaryStoryboard.h"
#include "usage/screens/QuovanUsingVC.h"
#include "usage/screens/QuovanUsingViewsVC.h"

#include <gtest/gtest.h>

namespace quovan {
namespace {

// Walks the circle both ways. The page shown and the dot are compared after every swipe, since
// they could get out of step. Nothing settles between a swipe and its checks, so the new page has
// to be in place at once.
TEST(HowToPager, FourPagesInACircleWithDots)
{
    PagerScene s;
    ASSERT_NE(s.pager, nullptr);
    const std::vector<UIViewController*> pages = {s.pager->view1().get(), s.pager->view2().get(), s.pager->view3().get(),
                                                  s.pager->view4().get()};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(pages[i], nullptr);
        EXPECT_EQ(pages[i]->storyboardIdentifier(), QStringLiteral("Help%1").arg(i + 1));
    }
    UIPageControl* dots = s.pager->pageController()->pageControl();
    EXPECT_EQ(dots->numberOfPages(), 4);
    EXPECT_EQ(s.shown(), pages[0]);
    EXPECT_EQ(s.dot(), 0);
    EXPECT_EQ(dots->pageIndicatorTintColor(), UIColor::lightGrayColor());
    EXPECT_EQ(dots->currentPageIndicatorTintColor(), UIColor::blackColor());

    // Steps 1 to 4 lead to the indices 1, 2, 3 and 0; the fourth is the wrap from the last page to
    // the first.
    for (int step = 1; step <= 4; ++step) {
        ASSERT_TRUE(s.pager->pageController()->swipeForward());
        EXPECT_EQ(s.shown(), pages[step % 4]) << "after " << step << " swipes";
        EXPECT_EQ(s.dot(), step % 4);
    }
    ASSERT_TRUE(s.pager->pageController()->swipeBackward());
    EXPECT_EQ(s.shown(), pages[3]) << "before the first comes the fourth";
    EXPECT_EQ(s.dot(), 3);

    // A page that is not one of the four has no neighbours.
    UIViewController stranger;
    EXPECT_EQ(s.pager->viewControllerAfterViewController(nullptr, &stranger), nullptr);
    EXPECT_EQ(s.pager->viewControllerBeforeViewController(nullptr, &stranger), nullptr);
}

// The scrolling height is where the lowest view ends, so the page needs a layout at its new size
// before either number is read.
TEST(HowToPager, PageScrollsToItsLowestViewAndNamesItsScreen)
{
    PagerScene s;
    auto* page = dynamic_cast<QuovanUsingViewsVC*>(s.shown());
    ASSERT_NE(page, nullptr);
    page->view()->setFrame(CGRect(0, 0, 320, 200)); // shorter than its text
    page->view()->layoutIfNeeded();
    settle();
    ASSERT_NE(page->bottomView, nullptr);
    const CGRect bottom = page->bottomView->frame();
    EXPECT_EQ(page->scrollView->contentSize(), CGSize(320, bottom.y() + bottom.height()));
    // Taller than the 200 given to the page, so there really is something to scroll.
    EXPECT_GT(page->scrollView->contentSize().height(), 200);
    EXPECT_EQ(page->screenName(), QStringLiteral("Using Quovan (Pro)"));
    EXPECT_EQ(s.pager->screenName(), QString()) << "the pager itself sends no screen name";
}

// The first-run flag is set once the pager is already on screen, so it is the finish button that
// has to act on it.
TEST(HowToPager, FinishWithoutTabBarOrFirstRunOnlyCloses)
{
    PagerScene s;
    s.pager->setIsFirstRun(true);
    tapView(s.pager->finishButton());
    settle();
    EXPECT_EQ(s.root->presentedViewController(), nullptr);
    // The presenter is a navigation stack of no storyboard: nothing to push, nothing breaks.
    EXPECT_EQ(s.root->viewControllers().size(), 1u);
}

TEST(HowToPager, EveryPageDrawnInBothIdiomsWithItsTextInside)
{
    for (int idiom : {int(UIUserInterfaceIdiomPhone), int(UIUserInterfaceIdiomPad)})
    for (bool smallest : {false, true}) {
        // Must come before the scene, whose constructor loads the storyboard and presents the
        // pager for the idiom then in force.
        UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(idiom);
        PagerScene s;
        if (smallest) {
            s.window.setFrame(CGRect(QPointF(0, 0), UIWindow::minimumSizeForIdiom(idiom)));
            // The window has just shrunk; the pages need a pass of the event loop to take the new
            // size before they are drawn.
            settle();
        }
        // The idiom serves as a truth value here and in the file name, which relies on the phone's
        // being zero.
        EXPECT_EQ(s.pager->supportedInterfaceOrientations(), idiom ? 30 : 2);
        for (int page = 1; page <= 4; ++page) {
            // Gives names such as "how-to-1-phone-smallest".
            const QString name = QStringLiteral("how-to-%1-%2%3").arg(page).arg(idiom ? QStringLiteral("tablet") : QStringLiteral("phone"),
                                                                              smallest ? QStringLiteral("-smallest") : QString());
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(s.dot(), page - 1);
            const QImage shot = grabView(&s.window);
            saveScreenshotIfAsked(shot, name);
            EXPECT_FALSE(isBlankImage(shot));
            EXPECT_GT(distinctColours(shot), 4);
            EXPECT_TRUE(labelsFit(&s.window));
            // This is also done after the fourth page, where it leads back to the first, so it has
            // to succeed all four times.
            ASSERT_TRUE(s.pager->pageController()->swipeForward());
            settle();
        }
    }
    // The idiom belongs to the shared current device and would otherwise stay on the tablet for
    // the tests that run later.
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(UIUserInterfaceIdiomPhone);
}

} // namespace
} // namespace quovan
