// The setup pager: its four pages in order, Next and Done, the help popovers,
// and the first launch of the real program end to end, every stored key read
// back by Python's plistlib.
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/UIKit.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/UsageFixture.h"
#include "toolkit/ui/VazPopoverView.h"
#include "usage/app/QuovanAppDelegate.h"
#include "usage/app/QuovanStoryboards.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/QuovanAdjustVC.h"
#include "usage/screens/QuovanBillingCycleVC.h"
#include "usage/screens/QuovanFirstRun.h"
#include "usage/screens/QuovanFirstRunHelp.h"
#include "usage/screens/QuovanQuotaVC.h"
#include "usage/screens/QuovanSetBadgeVC.h"
#include "usage/screens/QuovanSummaryCell.h"
#include "usage/screens/QuovanSummaryVC.h"
#include "usage/screens/QuovanUsingVC.h"
#include <QLineEdit>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

namespace quovan {
namespace {

// Launches the whole usage program in the test process and works its setup pager by taps, typing
// and swipes. A FirstLaunch brings the program up, throughHowTo() leaves the how-to pages and
// hands over the pager, and the small helpers close help popovers and press the one button that is
// Next or Done. Results are read from the default usage model, from the screens, and in the last
// test from the preferences file. The application, the device idiom and the model are reached
// through process-wide accessors, so one FirstLaunch must be gone before another starts.
constexpr ByteCount MB = 1048576;

// The real program launched in this process over a fresh bench, first launch.
struct FirstLaunch {
    // Declared first, so it is built before the delegate and destroyed after it: the program runs
    // entirely within the life of its bench.
    UsageBench bench;
    std::shared_ptr<QuovanAppDelegate> delegate = std::make_shared<QuovanAppDelegate>();
    UIApplication* app = UIApplication::sharedApplication();

    explicit FirstLaunch(int idiom = UIUserInterfaceIdiomPhone)
    {
        // The idiom is in place before the storyboards are registered and the program launched, so
        // whatever reads it while screens are built sees the one under test.
        UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(idiom);
        bench.setCounts(1000, 100, 5000, 500);
        QuovanStoryboards::registerAll();
        app->launch(delegate, QuovanStoryboards::mainStoryboardName());
        settle();
    }
    ~FirstLaunch()
    {
        // The destructor body runs before the members are destroyed, so the application is reset
        // while the delegate and bench still exist. Putting the idiom back to phone keeps a pad
        // run from leaking into the next test.
        app->resetForTesting();
        settle();
        UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(UIUserInterfaceIdiomPhone);
    }
    // Valid only after the launch has given the delegate a window. The accessors search afresh on
    // each call, so they follow the screens as these change.
    UITabBarController* tabs() const { return dynamic_cast<UITabBarController*>(delegate->window()->rootViewController()); }
    UINavigationController* nav() const { return dynamic_cast<UINavigationController*>(tabs()->viewControllers().front().get()); }
    // Null whenever another screen is on top, as after a successful Done, when the summary is
    // back.
    QuovanFirstRun* setup() const { return dynamic_cast<QuovanFirstRun*>(nav()->topViewController()); }
    // Finishes the how-to pages and lands on the setup pager.
    QuovanFirstRun* throughHowTo()
    {
        // The how-to pages are presented over the tab bar rather than pushed, so they are found
        // here and not on the navigation stack.
        auto* howTo = dynamic_cast<QuovanUsingVC*>(tabs()->presentedViewController());
        // ASSERT macros return without a value and cannot be used in a function that returns a
        // pointer. The failure is recorded here and null returned, which callers must check.
        EXPECT_NE(howTo, nullptr) << "the how-to pages come first";
        if (!howTo)
            return nullptr;
        tapView(howTo->finishButton());
        settle();
        return setup();
    }
};

// The help screen's button, pressed as a user does.
void pressHelpButton(QuovanFirstRunHelp* help)
{
    // A fatal assertion leaves only this helper; the calling test goes on with the failure
    // recorded.
    ASSERT_NE(help->helpVC(), nullptr);
    tapView(help->helpVC()->controlButton());
    settle();
}

// Fires the bar button's action directly instead of tapping a point. What happens depends on the
// page: at indexes 0 to 2 it moves on, at index 3 it is Done and saves.
void tapNext(QuovanFirstRun* setup)
{
    setup->navButton()->trigger(setup);
    settle();
}

TEST(SetupPager, PagesInOrderWithoutWrappingAndTheButtonTitle)
{
    FirstLaunch f;
    QuovanFirstRun* setup = f.throughHowTo();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->screenName(), QStringLiteral("First Run (Pro)"));
    ASSERT_NE(setup->vc0(), nullptr);
    ASSERT_NE(setup->vc1(), nullptr);
    ASSERT_NE(setup->vc2(), nullptr);
    EXPECT_NE(dynamic_cast<QuovanSetBadgeVC*>(setup->vc3()), nullptr) << "the real icon-badge chooser";
    // The three editors have different classes, so the casts give the list one element type.
    // Comparing addresses shows that each edits the model's own cellular interface and not a copy
    // of it.
    for (UIViewController* editor : {static_cast<UIViewController*>(setup->vc0()), static_cast<UIViewController*>(setup->vc1()),
                                     static_cast<UIViewController*>(setup->vc2())})
        EXPECT_EQ(dynamic_cast<QuovanIfaEditing*>(editor)->ifa(), &QuovanUsageModel::defaultModel().cell());
    EXPECT_TRUE(setup->vc0()->isFirstRun());
    EXPECT_EQ(setup->currentPageIndex(), 0);
    EXPECT_EQ(setup->navButton()->title(), QStringLiteral("Next"));
    UIPageViewController* pager = setup->pageController().get();
    EXPECT_EQ(pager->pageControl()->numberOfPages(), 4);
    EXPECT_FALSE(pager->swipeBackward()) << "nothing before the first page";
    // Two swipes lead from index 0 to 2, where the title must still be Next; it changes only on
    // reaching index 3.
    ASSERT_TRUE(pager->swipeForward());
    ASSERT_TRUE(pager->swipeForward());
    EXPECT_EQ(setup->navButton()->title(), QStringLiteral("Next"));
    ASSERT_TRUE(pager->swipeForward());
    EXPECT_EQ(setup->currentPageIndex(), 3);
    EXPECT_EQ(setup->navButton()->title(), QStringLiteral("Done")) << "reaching the last page by swipe";
    EXPECT_EQ(pager->pageControl()->currentPage(), 3);
    EXPECT_FALSE(pager->swipeForward()) << "nothing after the fourth";
    ASSERT_TRUE(pager->swipeBackward());
    EXPECT_EQ(setup->navButton()->title(), QStringLiteral("Next")) << "back from the last page";
    // Goes from index 2 to 3 a second time, now by the button, because swipe and button are
    // separate ways to reach the page and both must update the title.
    tapNext(setup);
    EXPECT_EQ(setup->currentPageIndex(), 3);
    EXPECT_EQ(setup->navButton()->title(), QStringLiteral("Done")) << "reaching it by the button";
    settle();
}

// Null means "not exactly one": it is returned for no alert and also for two or more.
UIAlertView* onlyAlert()
{
    auto alerts = UIAlertView::visibleAlertViews();
    return alerts.size() == 1 ? alerts[0].get() : nullptr;
}

// The help popovers a page shows when it first appears hold the keys until closed.
void closeHelps(QuovanFirstRun* setup)
{
    // Pages not yet displayed have no popover showing and are passed over, so this has to be
    // called again after each page change. The first page takes two presses and the others one;
    // the limit of two keeps a popover that will not close from holding the loop.
    for (QuovanIfaEditorVC* editor : {static_cast<QuovanIfaEditorVC*>(setup->vc0()), static_cast<QuovanIfaEditorVC*>(setup->vc1()),
                                      static_cast<QuovanIfaEditorVC*>(setup->vc2())})
        for (int press = 0; press < 2 && editor->help()->isShown(); ++press) // More, then Continue
            pressHelpButton(editor->help());
}

void toLastPage(QuovanFirstRun* setup)
{
    // From the first page this presses Next three times. It stops at index 3 without pressing,
    // since there the same button would save. Called on the last page it does nothing.
    while (setup->currentPageIndex() >= 0 && setup->currentPageIndex() < 3) {
        tapNext(setup);
        closeHelps(setup);
    }
}

TEST(SetupPager, DoneSavesInOrderAndStaysOnAPageThatRefuses)
{
    QuovanUsageModel* m = nullptr;
    // A custom cycle length of 0 on the first page: Done comes back to it with its alert, nothing is stored.
    {
        // The inner block ends this launch, application reset included, before the second one
        // below begins.
        FirstLaunch f;
        QuovanFirstRun* setup = f.throughHowTo();
        ASSERT_NE(setup, nullptr);
        m = &QuovanUsageModel::defaultModel();
        closeHelps(setup);
        UISegmentedControl* seg = setup->vc0()->hdrCell()->seg();
        tapView(seg, seg->rectForSegment(2).center());
        settle();
        ASSERT_NE(setup->vc0()->daysInCycleField(), nullptr);
        retypeText(setup->vc0()->daysInCycleField()->lineEdit(), QStringLiteral("0"));
        toLastPage(setup);
        // A valid adjustment is entered so that its absence from the model below proves that
        // saving stopped at the first page, and not that there was nothing to save.
        retypeText(setup->vc2()->adjustField()->lineEdit(), QStringLiteral("2"));
        tapNext(setup); // Done
        EXPECT_EQ(f.nav()->topViewController(), static_cast<UIViewController*>(setup)) << "the pager stays";
        EXPECT_EQ(setup->currentPageIndex(), 0) << "on the page that refused";
        EXPECT_EQ(setup->navButton()->title(), QStringLiteral("Next"));
        UIAlertView* alert = onlyAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), QStringLiteral("Entry Error"));
        // The refused 0 must leave no value at all, which is different from a stored 0.
        EXPECT_EQ(m->cell().daysForCycle(), std::nullopt);
        EXPECT_EQ(m->cell().quotaForCycle(), std::nullopt) << "the pages after it are not saved";
        EXPECT_EQ(m->cell().adjustmentForCycle(), std::nullopt);
        // Closed here so that the check after the second Done can tell that no new alert was
        // raised.
        alert->userTappedButtonAtIndex(alert->cancelButtonIndex());
        settle();
        // Mended, Done stores every page and closes.
        retypeText(setup->vc0()->daysInCycleField()->lineEdit(), QStringLiteral("10"));
        // The 2 typed before the refusal is not entered again, yet the total checked below is 2
        // MB: the pages keep their entries while the pager goes back and forth.
        toLastPage(setup);
        // Taken before Done, because a successful Done releases the pager and the raw pointer must
        // not be used afterwards. A strong reference left anywhere, such as a cycle between pager
        // and page, would keep this from expiring.
        std::weak_ptr<UIViewController> gone = setup->shared_from_this();
        tapNext(setup);
        EXPECT_EQ(onlyAlert(), nullptr);
        EXPECT_EQ(m->cell().daysForCycle(), 10);
        EXPECT_EQ(m->wifi().daysForCycle(), 10) << "the first run gives both interfaces the cycle";
        // The field is in megabytes: 2 becomes 2 * 1048576 = 2097152 bytes. The counts the bench
        // started with add nothing to it.
        EXPECT_EQ(m->cell().totalBytesForCycle(), 2 * MB);
        EXPECT_EQ(m->wifi().adjustmentForCycle(), std::nullopt) << "adjustment for the cellular interface only";
        EXPECT_EQ(f.nav()->viewControllers().size(), 1u) << "back on the summary";
        settle();
        EXPECT_TRUE(gone.expired()) << "the pager and its pages are released";
    }
    // A refused quota: the cycle before it stays stored, the quota page comes back red.
    FirstLaunch f;
    QuovanFirstRun* setup = f.throughHowTo();
    ASSERT_NE(setup, nullptr);
    // Looked up again after this launch, so the checks below read the model this run uses.
    m = &QuovanUsageModel::defaultModel();
    closeHelps(setup);
    setup->vc0()->dayPicker()->userSelectRow(19, 0); // the 20th
    tapNext(setup);
    closeHelps(setup);
    retypeText(setup->vc1()->quotaField()->lineEdit(), QStringLiteral("abc")); // nothing enters: empty, refused
    // Next does not validate. The empty quota lets the pager move on and is refused only when Done
    // saves the pages.
    toLastPage(setup);
    retypeText(setup->vc2()->adjustField()->lineEdit(), QStringLiteral("2"));
    tapNext(setup); // Done
    EXPECT_EQ(f.nav()->topViewController(), static_cast<UIViewController*>(setup));
    EXPECT_EQ(setup->currentPageIndex(), 1);
    EXPECT_EQ(setup->vc1()->quotaField()->textColor(), UIColor::redColor());
    // Saving runs in page order and undoes nothing: a refusal at index 1 leaves the cycle from
    // index 0 stored, while the quota and the adjustment stay unset.
    EXPECT_EQ(m->cell().monthDayForCycle(), 20) << "the page before keeps what it saved";
    EXPECT_EQ(m->wifi().monthDayForCycle(), 20);
    EXPECT_EQ(m->cell().quotaForCycle(), std::nullopt);
    EXPECT_EQ(m->cell().adjustmentForCycle(), std::nullopt);
    retypeText(setup->vc1()->quotaField()->lineEdit(), QStringLiteral("250"));
    toLastPage(setup);
    // The pager closes here, so the remaining checks go through the model and the navigation
    // controller, not through the setup pointer.
    tapNext(setup);
    EXPECT_EQ(m->cell().quotaForCycle(), 250 * MB);
    EXPECT_EQ(m->cell().totalBytesForCycle(), 2 * MB);
    EXPECT_EQ(f.nav()->viewControllers().size(), 1u);
}

TEST(SetupPager, HelpPopoversFollowAWindowResize)
{
    FirstLaunch f;
    QuovanFirstRun* setup = f.throughHowTo();
    ASSERT_NE(setup, nullptr);
    VazPopoverView* popover = setup->vc0()->help()->popover();
    ASSERT_NE(popover, nullptr);
    // The popover is a child of the tab bar controller's view, not of the page it explains, so its
    // position has to be worked out again when the window changes.
    UIView* top = f.tabs()->view();
    EXPECT_EQ(popover->superview(), top);
    f.delegate->window()->setFrame(CGRect(0, 0, 844, 390));
    settle();
    EXPECT_EQ(popover->frame(), top->bounds()) << "still covers the tab bar's view";
    // Computed after the resize and converted into the tab bar view's coordinates. Since the
    // popover's frame equals that view's bounds, its arrow point can be compared directly.
    const double middle = setup->vc0()->view()->convertPointToView(CGPoint(setup->vc0()->view()->bounds().width() / 2, 0), top).x();
    EXPECT_NEAR(popover->arrowPoint().x(), middle, 1) << "points at the editor's middle again";
    // The box keeps 5 points clear on both sides: at a width of 844 it must lie between 5 and 839.
    EXPECT_TRUE(popover->boxFrame().left() >= 5 && popover->boxFrame().right() <= 844 - 5);
    settle();
    EXPECT_TRUE(labelsFit(f.delegate->window())) << "the help after the resize";
}

// Every setup page in both idioms, each first with its help popover over it,
// then without: drawn, and no text clipped or overlapping.
TEST(SetupPagerScreenshots, EveryPageWithItsHelpInBothIdioms)
{
    struct Step {
        const char* name;
        std::function<void(QuovanFirstRun*)> before; // brings the screen to be shot
    };
    const auto next = [](QuovanFirstRun* setup) { tapNext(setup); };
    // The steps build on each other, each starting from the screen the one before it left, so
    // order matters and none can run alone. The first page needs two presses to lose its help, the
    // next two pages one each, and the badge page has no help.
    const Step steps[] = {
        {"cycle_help", [](QuovanFirstRun*) {}},
        {"cycle_help_more", [](QuovanFirstRun* setup) { pressHelpButton(setup->vc0()->help()); }},
        {"cycle", [](QuovanFirstRun* setup) { pressHelpButton(setup->vc0()->help()); }},
        {"quota_help", next},
        {"quota", [](QuovanFirstRun* setup) { pressHelpButton(setup->vc1()->help()); }},
        {"adjust_help", next},
        {"adjust", [](QuovanFirstRun* setup) { pressHelpButton(setup->vc2()->help()); }},
        {"badge", next},
    };
    for (int idiom : {int(UIUserInterfaceIdiomPhone), int(UIUserInterfaceIdiomPad)})
    for (bool smallest : {false, true}) {
        // Each of the four combinations gets a fresh launch, because the popovers open on a page's
        // first display. Eight steps in each make 32 shots.
        FirstLaunch f(idiom);
        // Shrunk before the pager is reached, so all eight shots of this pass are at the minimum
        // size.
        if (smallest)
            f.delegate->window()->setFrame(CGRect(QPointF(0, 0), UIWindow::minimumSizeForIdiom(idiom)));
        QuovanFirstRun* setup = f.throughHowTo();
        ASSERT_NE(setup, nullptr);
        for (const Step& step : steps) {
            // For example, step cycle_help_more on a pad at the smallest size gives
            // setup_cycle_help_more_pad_smallest.
            const QString name = QStringLiteral("setup_%1_%2%3").arg(QString::fromLatin1(step.name),
                                                                     idiom == UIUserInterfaceIdiomPad ? QStringLiteral("pad")
                                                                                                      : QStringLiteral("phone"),
                                                                     smallest ? QStringLiteral("_smallest") : QString());
            SCOPED_TRACE(name.toStdString());
            step.before(setup);
            settle();
            // The expected state comes from the step's name, so a new step must have "help" in its
            // name exactly when a popover should be showing.
            const bool helpWanted = QString::fromLatin1(step.name).contains(QStringLiteral("help"));
            const int page = setup->currentPageIndex();
            QuovanFirstRunHelp* help = page == 0   ? setup->vc0()->help()
                                       : page == 1 ? setup->vc1()->help()
                                       : page == 2 ? setup->vc2()->help()
                                                   : nullptr;
            EXPECT_EQ(help && help->isShown(), helpWanted);
            const QImage shot = grabView(f.delegate->window());
            EXPECT_FALSE(isBlankImage(shot));
            EXPECT_GT(distinctColours(shot), 8);
            EXPECT_TRUE(labelsFit(f.delegate->window()));
            saveScreenshotIfAsked(shot, name);
        }
    }
}

// Every stored key of the first launch, read by plistlib.
void expectStoredByPlistlib(const QString& preferences)
{
    // Python reads the file and not this process's memory, so pending values have to be written
    // out first.
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    QProcess python;
    // The path goes in as an argument, so nothing in it needs quoting inside the script. The
    // expected quota, 2048 * 1048576 = 2147483648, is one more than a signed 32-bit integer holds,
    // so it also shows that the value is stored wider.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import plistlib, sys, datetime
p = plistlib.load(open(sys.argv[1], 'rb'))
assert p['First Run'] is True, p
assert p['Background Monitoring'] is True, p
assert p['Display Units'] == 0, p
assert p['Display Badge'] == 0, p
c = p['BillCycle Cell Data']
w = p['BillCycle Wifi Data']
assert c['BillCycle Month Day'] == 5 and w['BillCycle Month Day'] == 5, (c, w)
assert c['BillCycle Quota'] == 2048 * 1048576, c
assert 'BillCycle Quota' not in w, w
assert c['BillCycle Adjustment'] == 100 * 1048576, c  # nothing counted yet above the base
assert 'BillCycle Adjustment' not in w, w
for d in (c, w):
    assert isinstance(d['BillCycle Reset Date'], datetime.datetime), d
    # the local midnight of 5 June, which plistlib gives in UTC
    midnight = datetime.datetime(2024, 6, 5).astimezone(datetime.timezone.utc).replace(tzinfo=None)
    assert d['BillCycle Reset Date'] == midnight, d
print('ok')
)"), preferences});
    // Also false when python3 cannot be started, so a machine without it fails here.
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // The script prints ok only after its last assertion, so this confirms that it ran to the end.
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "ok");
}

// The parameter is the idiom, which makes phone and pad separate tests with their own results.
class FirstLaunchByIdiom : public ::testing::TestWithParam<int> {};

TEST_P(FirstLaunchByIdiom, HowToThenSetupWithHelpThenTheSummaryShowsTheEnteredCycleAndQuota)
{
    FirstLaunch f(GetParam());
    EXPECT_EQ(UserDefaults::standard().objectForKey(QStringLiteral("First Run")), QVariant(true)) << "written before the setup";
    QuovanFirstRun* setup = f.throughHowTo();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->currentPageIndex(), 0);

    // Page 1 opens with its help popover: More, then Continue.
    QuovanFirstRunHelp* help = setup->vc0()->help();
    ASSERT_TRUE(help->isShown());
    EXPECT_EQ(help->helpVC()->controlButton()->currentTitle(), QStringLiteral("More"));
    EXPECT_FALSE(isBlankImage(grabView(f.tabs()->view())));
    pressHelpButton(help);
    EXPECT_TRUE(help->isShown());
    EXPECT_TRUE(help->helpVC()->helpView()->text().startsWith(QStringLiteral("A convenient way")));
    EXPECT_EQ(help->helpVC()->controlButton()->currentTitle(), QStringLiteral("Continue"));
    pressHelpButton(help);
    EXPECT_FALSE(help->isShown()) << "Continue closes it";
    setup->vc0()->dayPicker()->userSelectRow(4, 0); // the 5th
    tapNext(setup);

    // Page 2: its own help on first display, Continue at once.
    ASSERT_EQ(setup->currentPageIndex(), 1);
    QuovanFirstRunHelp* quotaHelp = setup->vc1()->help();
    ASSERT_TRUE(quotaHelp->isShown());
    EXPECT_EQ(quotaHelp->helpVC()->controlButton()->currentTitle(), QStringLiteral("Continue"));
    pressHelpButton(quotaHelp);
    EXPECT_FALSE(quotaHelp->isShown());
    // Tapping the third row fills in the quota without any typing.
    tapView(setup->vc1()->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0)));
    EXPECT_EQ(setup->vc1()->quotaField()->text(), QStringLiteral("2048"));
    tapNext(setup);

    // Page 3: help, then the field has the keyboard.
    ASSERT_EQ(setup->currentPageIndex(), 2);
    QuovanFirstRunHelp* adjustHelp = setup->vc2()->help();
    ASSERT_TRUE(adjustHelp->isShown());
    pressHelpButton(adjustHelp);
    EXPECT_TRUE(setup->vc2()->adjustField()->isFirstResponder());
    setup->vc2()->adjustField()->setText(QStringLiteral("100"));
    tapNext(setup);
    ASSERT_EQ(setup->currentPageIndex(), 3);
    EXPECT_EQ(setup->navButton()->title(), QStringLiteral("Done"));
    tapNext(setup);

    ASSERT_EQ(f.nav()->viewControllers().size(), 1u);
    auto* summary = dynamic_cast<QuovanSummaryVC*>(f.nav()->topViewController());
    ASSERT_NE(summary, nullptr);
    // The model is brought up to date before the summary is told it will appear, so that the
    // labels are read against the figures just saved.
    QuovanUsageModel::defaultModel().update();
    summary->viewWillAppear(false);
    settle();
    QuovanSummaryCell* cell = summary->cellSumCell();
    ASSERT_NE(cell, nullptr);
    // The cycle runs from 5 May up to 5 June, which is 31 days. Counting the 5th as day 1 makes
    // the 10th day 6.
    EXPECT_EQ(cell->daysLbl->text(), QStringLiteral("6/31")) << "the 10th of May in a cycle from the 5th";
    EXPECT_TRUE(cell->quotaLbl->text().contains(QStringLiteral("2048"))) << cell->quotaLbl->text().toStdString();
    // Comes after Done has saved every page and while the launch, with its bench and preferences
    // file, is still alive.
    expectStoredByPlistlib(f.bench.preferences());
}

INSTANTIATE_TEST_SUITE_P(Idioms, FirstLaunchByIdiom, ::testing::Values(int(UIUserInterfaceIdiomPhone), int(UIUserInterfaceIdiomPad)));

} // namespace
} // namespace quovan
