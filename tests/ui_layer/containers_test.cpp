// Containers drive the appearance callbacks of the screens they hold.
#include "tests/support/ScreenTest.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/ui_layer/DemoScene.h"
#include <gtest/gtest.h>

namespace quovan {
namespace {

using Lines = std::vector<std::string>;

struct Shell {
    EventLog log = makeLog();
    std::shared_ptr<RecordingVC> a = std::make_shared<RecordingVC>("A", log);
    std::shared_ptr<RecordingVC> b = std::make_shared<RecordingVC>("B", log);
    std::shared_ptr<UINavigationController> nav = std::make_shared<UINavigationController>(a);
    std::shared_ptr<UITabBarController> tabs = std::make_shared<UITabBarController>();
    std::unique_ptr<UIWindow> window = std::make_unique<UIWindow>();
    Shell()
    {
        tabs->setViewControllers({nav, b});
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
    }
};

TEST(Containers, FirstScreenLoadsOnceAndAppearsWhenTheWindowShows)
{
    Shell s;
    EXPECT_EQ(*s.log, (Lines{"A.load", "A.willAppear", "A.didAppear"}));
    EXPECT_FALSE(s.b->isViewLoaded()) << "an unselected tab loads only when chosen";
    // The root's view is the first subview of the key window: what popovers cover.
    EXPECT_EQ(UIApplication::sharedApplication()->keyWindow(), s.window.get());
    EXPECT_EQ(s.window->firstSubview(), s.tabs->view());
    EXPECT_EQ(s.a->navigationController(), s.nav.get());
    EXPECT_EQ(s.a->tabBarController(), s.tabs.get());
}

TEST(Containers, PushAndPopTellBothScreensInOrder)
{
    Shell s;
    s.log->clear();
    s.a->navigationItem()->setBackBarButtonItem(UIBarButtonItem::withTitle(QStringLiteral("Back")));
    auto c = std::make_shared<RecordingVC>("C", s.log);
    s.nav->pushViewController(c, true);
    EXPECT_EQ(*s.log, (Lines{"C.load", "A.willDisappear", "C.willAppear", "A.didDisappear", "C.didAppear"}));
    EXPECT_EQ(s.nav->navigationBar()->titleText(), QStringLiteral("C"));
    ASSERT_NE(s.nav->navigationBar()->backButton(), nullptr);

    s.log->clear();
    tapView(s.nav->navigationBar()->backButton()); // the back button, as the user taps it
    EXPECT_EQ(*s.log, (Lines{"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"}));
    EXPECT_EQ(s.nav->topViewController(), s.a.get());
    EXPECT_EQ(s.nav->popViewControllerAnimated(false), nullptr) << "the root stays";
    EXPECT_EQ(c->parentViewController(), nullptr);
}

TEST(Containers, BackButtonTitleComesFromTheScreenBelow)
{
    Shell s;
    auto c = std::make_shared<RecordingVC>("C", s.log);
    s.nav->pushViewController(c, false);
    EXPECT_EQ(s.nav->navigationBar()->backButton()->item()->title(), QStringLiteral("A")) << "the title of the screen below";
    s.nav->popViewControllerAnimated(false);
    s.a->navigationItem()->setBackBarButtonItem(UIBarButtonItem::withTitle(QStringLiteral("Cancel")));
    auto d = std::make_shared<RecordingVC>("D", s.log);
    s.nav->pushViewController(d, false);
    EXPECT_EQ(s.nav->navigationBar()->backButton()->item()->title(), QStringLiteral("Cancel"));
}

TEST(Containers, BarButtonItemsRunTheirActions)
{
    Shell s;
    int saved = 0;
    s.a->navigationItem()->setRightBarButtonItem(UIBarButtonItem::withSystemItem(UIBarButtonSystemItemSave, [&](UIBarButtonItem*) { ++saved; }));
    settle();
    UIBarButtonItemView* save = s.nav->navigationBar()->buttonWithText(QStringLiteral("Save"));
    ASSERT_NE(save, nullptr);
    tapView(save);
    EXPECT_EQ(saved, 1);
}

TEST(Containers, SwitchingTabsMovesAppearance)
{
    Shell s;
    s.log->clear();
    tapView(s.tabs->tabBar(), s.tabs->tabBar()->rectForItem(1).center());
    EXPECT_EQ(s.tabs->selectedIndex(), 1);
    EXPECT_EQ(*s.log, (Lines{"B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
    // Replacing the list keeps the selected index and shows the new tab there.
    auto speed = std::make_shared<RecordingVC>("S", s.log);
    speed->tabBarItem()->setTitle(QStringLiteral("Speed Test"));
    s.log->clear();
    s.tabs->setViewControllers({s.nav, speed});
    EXPECT_EQ(s.tabs->selectedViewController(), speed.get());
    EXPECT_EQ(*s.log, (Lines{"S.load", "B.willDisappear", "S.willAppear", "B.didDisappear", "S.didAppear"}));
    EXPECT_EQ(s.tabs->tabBar()->titleAt(1), QStringLiteral("Speed Test"));
    EXPECT_EQ(s.b->parentViewController(), nullptr);
}

TEST(Containers, ModalPresentationCoversTheRootAndDismissalReturns)
{
    Shell s;
    s.log->clear();
    auto m = std::make_shared<RecordingVC>("M", s.log);
    bool done = false;
    s.a->presentViewController(m, true, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(m->presentingViewController(), s.tabs.get()) << "a full-screen modal is presented by the root";
    EXPECT_EQ(s.tabs->presentedViewController(), m.get());
    EXPECT_EQ(*s.log, (Lines{"M.load", "A.willDisappear", "M.willAppear", "M.didAppear", "A.didDisappear"}));
    EXPECT_EQ(m->view()->frame(), s.window->bounds());

    s.log->clear();
    m->dismissViewControllerAnimated(true); // the modal dismisses itself
    EXPECT_EQ(*s.log, (Lines{"M.willDisappear", "A.willAppear", "M.didDisappear", "A.didAppear"}));
    EXPECT_EQ(s.tabs->presentedViewController(), nullptr);
    EXPECT_EQ(m->presentingViewController(), nullptr);
}

TEST(Containers, PresentingBeforeTheScreenIsShownWaitsUntilItAppears)
{
    // A first screen that presents from viewDidLoad, before the window is up.
    auto log = makeLog();
    auto modal = std::make_shared<RecordingVC>("M", log);
    class Presenter : public RecordingVC {
    public:
        using RecordingVC::RecordingVC;
        std::shared_ptr<UIViewController> modal;
        void viewDidLoad() override
        {
            RecordingVC::viewDidLoad();
            presentViewController(modal, false);
        }
    };
    auto first = std::make_shared<Presenter>("F", log);
    first->modal = modal;
    auto nav = std::make_shared<UINavigationController>(first);
    UIWindow window;
    window.setRootViewController(nav);
    EXPECT_FALSE(modal->isViewLoaded());
    window.makeKeyAndVisible();
    EXPECT_EQ(nav->presentedViewController(), modal.get());
    EXPECT_EQ(*log, (Lines{"F.load", "F.willAppear", "F.didAppear", "M.load", "F.willDisappear", "M.willAppear",
                           "M.didAppear", "F.didDisappear"}));
}

TEST(Containers, SecondPresentationWhileOneIsUpIsRefused)
{
    Shell s;
    auto m1 = std::make_shared<RecordingVC>("M1", s.log);
    auto m2 = std::make_shared<RecordingVC>("M2", s.log);
    s.a->presentViewController(m1, false);
    s.a->presentViewController(m2, false);
    EXPECT_EQ(s.tabs->presentedViewController(), m1.get());
    EXPECT_FALSE(m2->isViewLoaded());
    // A modal may present over itself, and dismissing the lower one takes both away.
    m1->presentViewController(m2, false);
    EXPECT_EQ(m1->presentedViewController(), m2.get());
    s.a->dismissViewControllerAnimated(false);
    EXPECT_EQ(s.tabs->presentedViewController(), nullptr);
    EXPECT_EQ(m1->presentedViewController(), nullptr);
}

TEST(Containers, OrientationFollowsTheScreenOnTop)
{
    Shell s;
    s.log->clear();
    UIDevice::currentDevice()->setOrientation(UIInterfaceOrientationLandscapeRight);
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationPortrait)
        << "A supports portrait only";
    EXPECT_TRUE(s.log->empty());

    s.a->orientations = UIInterfaceOrientationMaskLandscapeRight | UIInterfaceOrientationMaskPortrait;
    UIDevice::currentDevice()->setOrientation(UIInterfaceOrientationPortrait);
    UIDevice::currentDevice()->setOrientation(UIInterfaceOrientationLandscapeRight);
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationLandscapeRight);
    EXPECT_EQ(*s.log, (Lines{"A.willRotate3", "A.didRotateFrom1"}));
    EXPECT_EQ(s.window->frame().size(), QSizeF(844, 390));
    EXPECT_EQ(s.a->view()->window(), s.window.get());
    EXPECT_EQ(s.tabs->view()->frame().size(), QSizeF(844, 390)) << "the root follows the window";
}

TEST(Containers, ChildContainmentForwardsAppearanceToVisibleChildren)
{
    auto log = makeLog();
    auto parent = std::make_shared<RecordingVC>("P", log);
    auto child = std::make_shared<RecordingVC>("K", log);
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent.get());
    UIWindow window;
    window.setRootViewController(parent);
    window.makeKeyAndVisible();
    EXPECT_EQ(entriesOf(log, "K."), (Lines{"K.load", "K.willAppear", "K.didAppear"}));
    EXPECT_EQ(child->parentViewController(), parent.get());
    child->removeFromParentViewController();
    EXPECT_TRUE(parent->childViewControllers().empty());
}

} // namespace
} // namespace quovan

namespace quovan {
namespace {

TEST(Idiom, TheSettingChoosesTabletLayout)
{
    // Read once, at first use, from the user defaults: forget what an earlier test chose.
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(-1);
    UserDefaults::standard().setObject(QStringLiteral("pad"), UIDevice::idiomSettingKey());
    EXPECT_EQ(UIDevice::currentDevice()->userInterfaceIdiom(), UIUserInterfaceIdiomPad);
    UIWindow window;
    EXPECT_EQ(window.frame().size(), QSizeF(768, 1024));
    UIViewController plain;
    EXPECT_EQ(plain.supportedInterfaceOrientations(), UIInterfaceOrientationMaskAll);
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(UIUserInterfaceIdiomPhone);
    EXPECT_EQ(UIWindow().frame().size(), QSizeF(390, 844));
    EXPECT_EQ(plain.supportedInterfaceOrientations(), UIInterfaceOrientationMaskAllButUpsideDown);
    UserDefaults::standard().removeObjectForKey(UIDevice::idiomSettingKey());
}

} // namespace
} // namespace quovan
