// Alerts and sheets (non-blocking, owned by the window) and the page view controller.
#include "tests/support/ScreenTest.h"
#include "tests/ui_layer/DemoScene.h"
#include <QTimer>
#include <gtest/gtest.h>

namespace quovan {
namespace {

using Lines = std::vector<std::string>;

class AlertScreen : public RecordingVC, public UIAlertViewDelegate, public UIActionSheetDelegate {
public:
    using RecordingVC::RecordingVC;
    void alertViewClickedButtonAtIndex(UIAlertView* a, int i) override { note("clicked " + std::to_string(i) + " tag " + std::to_string(a->tag())); }
    void alertViewDidDismissWithButtonIndex(UIAlertView*, int i) override { note("dismissed " + std::to_string(i)); }
    void actionSheetClickedButtonAtIndex(UIActionSheet*, int i) override { note("sheet " + std::to_string(i)); }
};

struct Stage {
    EventLog log = makeLog();
    std::shared_ptr<RecordingVC> root = std::make_shared<RecordingVC>("R", log);
    std::shared_ptr<UINavigationController> nav = std::make_shared<UINavigationController>(root);
    UIWindow window;
    Stage()
    {
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
    }
};

TEST(Alerts, ShowReturnsAtOnceAndTimersKeepRunning)
{
    Stage s;
    auto screen = std::make_shared<AlertScreen>("S", s.log);
    s.nav->pushViewController(screen, false);
    auto alert = UIAlertView::make(QStringLiteral("Notification"), QStringLiteral("50%% of quota used"), screen->sharedAs<UIAlertViewDelegate>(),
                                   QStringLiteral("OK"));
    alert->setTag(7);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(0);
    alert->show(); // no event loop of its own
    EXPECT_EQ(ticks, 0);
    settle();
    EXPECT_GT(ticks, 0) << "the event loop runs while the alert is up";
    ASSERT_EQ(UIAlertView::visibleAlertViews().size(), 1u);
    EXPECT_EQ(alert->overlayView()->superview(), &s.window) << "alerts belong to the window";
    EXPECT_EQ(alert->message(), QStringLiteral("50%% of quota used")) << "texts are shown as they stand";

    // The screen that showed it goes; the alert stays and still reaches its delegate.
    s.nav->popViewControllerAnimated(false);
    std::weak_ptr<AlertScreen> gone = screen;
    screen.reset();
    alert.reset();
    settle();
    ASSERT_FALSE(gone.expired()) << "the alert holds its delegate";
    UIView* ok = static_cast<UIAlertOverlay*>(UIAlertView::visibleAlertViews().front()->overlayView())->buttonWithTitle(QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    tapView(ok);
    EXPECT_EQ(entriesOf(s.log, "S.clicked"), Lines{"S.clicked 0 tag 7"});
    EXPECT_EQ(entriesOf(s.log, "S.dismissed"), Lines{"S.dismissed 0"});
    EXPECT_TRUE(UIAlertView::visibleAlertViews().empty());
    settle();
    EXPECT_TRUE(gone.expired()) << "released once dismissed";
}

TEST(Alerts, ButtonIndicesCancelFirstForAlertsAndLastForSheets)
{
    auto alert = UIAlertView::make(QStringLiteral("Reset"), QString(), nullptr, QStringLiteral("Cancel"), {QStringLiteral("Reset"), QStringLiteral("Later")});
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(2), QStringLiteral("Later"));
    auto sheet = UIActionSheet::make(QString(), nullptr, QStringLiteral("Cancel"), QStringLiteral("Reset Usage to Zero"), {QStringLiteral("Edit")});
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    auto plain = UIActionSheet::make(QStringLiteral("Add Counter for Interface..."), nullptr, QStringLiteral("Cancel"), QString(),
                                     {QStringLiteral("Cellular"), QStringLiteral("WiFi")});
    EXPECT_EQ(plain->destructiveButtonIndex(), -1);
    EXPECT_EQ(plain->buttonTitleAtIndex(0), QStringLiteral("Cellular"));
    EXPECT_EQ(plain->cancelButtonIndex(), 2);
}

TEST(Alerts, SheetAnswersTheTappedButtonAndDismissalReportsCancel)
{
    Stage s;
    auto screen = std::make_shared<AlertScreen>("S", s.log);
    auto sheet = UIActionSheet::make(QString(), screen->sharedAs<UIActionSheetDelegate>(), QStringLiteral("Cancel"),
                                     QStringLiteral("Reset Usage to Zero"));
    sheet->showInView(s.root->view());
    auto* overlay = static_cast<UIAlertOverlay*>(sheet->overlayView());
    tapView(overlay->buttonWithTitle(QStringLiteral("Reset Usage to Zero")));
    EXPECT_EQ(*s.log, (Lines{"R.load", "R.willAppear", "R.didAppear", "S.sheet 0"}));

    s.log->clear();
    sheet->showInView(s.root->view());
    overlay = static_cast<UIAlertOverlay*>(sheet->overlayView());
    tapView(overlay, QPointF(5, 5)); // outside the card
    EXPECT_EQ(*s.log, Lines{"S.sheet 1"}) << "dismissing without a choice reports the cancel index";
    EXPECT_FALSE(sheet->isVisible());
    const QImage shot = grabView(&s.window);
    EXPECT_FALSE(isBlankImage(shot));
}

class Pages : public UIPageViewControllerDataSource, public UIPageViewControllerDelegate {
public:
    std::vector<UIViewControllerPtr> pages;
    UIPageViewController* pager = nullptr;
    std::vector<std::string> transitions;
    int indexOf(UIViewController* vc) const
    {
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i].get() == vc)
                return int(i);
        return -1;
    }
    UIViewControllerPtr viewControllerBeforeViewController(UIPageViewController*, UIViewController* c) override
    {
        const int i = indexOf(c);
        return i > 0 ? pages[size_t(i - 1)] : nullptr;
    }
    UIViewControllerPtr viewControllerAfterViewController(UIPageViewController*, UIViewController* c) override
    {
        const int i = indexOf(c);
        return i >= 0 && i + 1 < int(pages.size()) ? pages[size_t(i + 1)] : nullptr;
    }
    int presentationCountForPageViewController(UIPageViewController*) override { return int(pages.size()); }
    int presentationIndexForPageViewController(UIPageViewController* p) override
    {
        return p->viewControllers().empty() ? 0 : indexOf(p->viewControllers().front().get());
    }
    void willTransitionToViewControllers(UIPageViewController*, const std::vector<UIViewControllerPtr>& next) override
    {
        transitions.push_back("will " + std::to_string(indexOf(next.front().get())));
    }
    void didFinishAnimating(UIPageViewController*, bool finished, const std::vector<UIViewControllerPtr>& previous, bool completed) override
    {
        transitions.push_back("did from " + std::to_string(indexOf(previous.front().get())) + (completed ? " completed" : ""));
    }
};

TEST(Pager, SwipesTurnPagesWithDotsAndAppearance)
{
    auto log = makeLog();
    Pages pages;
    for (const char* n : {"P0", "P1", "P2"})
        pages.pages.push_back(std::make_shared<RecordingVC>(n, log));
    auto pager = std::make_shared<UIPageViewController>();
    pager->setDataSource(&pages);
    pager->setDelegate(&pages);
    pager->setViewControllers({pages.pages[0]}, UIPageViewControllerNavigationDirectionForward, false);
    UIWindow window;
    window.setRootViewController(pager);
    window.makeKeyAndVisible();
    EXPECT_EQ(pager->pageControl()->numberOfPages(), 3);
    EXPECT_FALSE(pager->pageControl()->isHidden());

    EXPECT_FALSE(pager->swipeBackward()) << "nothing before the first page";
    log->clear();
    EXPECT_TRUE(pager->swipeForward());
    EXPECT_EQ(*log, (Lines{"P1.load", "P0.willDisappear", "P1.willAppear", "P0.didDisappear", "P1.didAppear"}));
    EXPECT_EQ(pages.transitions, (Lines{"will 1", "did from 0 completed"}));
    EXPECT_EQ(pager->pageControl()->currentPage(), 1);
    // Driven from code, as the setup pager's Next button does.
    pager->setViewControllers({pages.pages[2]}, UIPageViewControllerNavigationDirectionForward, true);
    EXPECT_EQ(pager->pageControl()->currentPage(), 2);
    EXPECT_FALSE(pager->swipeForward());
    EXPECT_EQ(pages.pages[1]->parentViewController(), nullptr);
    EXPECT_EQ(pages.pages[2]->parentViewController(), pager.get());
}

TEST(Pager, WithoutCountAndIndexThereAreNoDots)
{
    class Bare : public UIPageViewControllerDataSource {
    public:
        UIViewControllerPtr viewControllerBeforeViewController(UIPageViewController*, UIViewController*) override { return nullptr; }
        UIViewControllerPtr viewControllerAfterViewController(UIPageViewController*, UIViewController*) override { return nullptr; }
    } bare;
    UIPageViewController pager;
    pager.setDataSource(&bare);
    EXPECT_TRUE(pager.pageControl()->isHidden());
}

} // namespace
} // namespace quovan

namespace quovan {
namespace {

TEST(Alerts, AnAlertWhoseWindowGoesIsNoLongerShown)
{
    auto window = std::make_unique<UIWindow>();
    window->makeKeyAndVisible();
    auto alert = UIAlertView::make(QStringLiteral("Trace Failed"), QString(), nullptr, QStringLiteral("OK"));
    alert->show();
    ASSERT_TRUE(alert->isVisible());
    // Waiting over the same window: it goes with it, never to show later.
    auto waiting = UIActionSheet::make(QString(), nullptr, QStringLiteral("Cancel"), QString(), {QStringLiteral("A")});
    waiting->showInView(nullptr);
    ASSERT_TRUE(waiting->isWaiting());
    window.reset();
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(UIAlertView::visibleAlertViews().empty());
    alert->userTappedButtonAtIndex(0); // nothing left to tap: no effect
    settle();
    EXPECT_FALSE(waiting->isWaiting());
    EXPECT_FALSE(waiting->isVisible());
    EXPECT_TRUE(UIActionSheet::visibleActionSheets().empty());
}

} // namespace
} // namespace quovan
