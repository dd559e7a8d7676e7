/*
 * Launches the app inside the test process and taps its way from the how-to page to the summary,
 * keeping a picture of the window and the tap point at each stop. The small lambdas look widgets
 * up afresh, because a tap can replace the page they sit on. The recorded list is what a driver of
 * the real program compares its captures with, by way of differingShare. A walk that cannot go on
 * returns a shorter list instead of failing.
 */
#include "tests/app/SetupWalk.h"

#include "platform/ui/UIKit.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/UsageFixture.h"
#include "usage/app/QuovanAppDelegate.h"
#include "usage/app/QuovanStoryboards.h"
#include "usage/screens/QuovanFirstRun.h"
#include "usage/screens/QuovanFirstRunHelp.h"
#include "usage/screens/QuovanQuotaVC.h"
#include "usage/screens/QuovanAdjustVC.h"
#include "usage/screens/QuovanBillingCycleVC.h"
#include "usage/screens/QuovanSetBadgeVC.h"
#include "usage/screens/QuovanUsingVC.h"

namespace quovan {

std::vector<SetupScreen> SetupWalk::record(int idiom)
{
    UsageBench bench;
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(idiom);
    auto delegate = std::make_shared<QuovanAppDelegate>();
    UIApplication* app = UIApplication::sharedApplication();
    QuovanStoryboards::registerAll();
    app->launch(delegate, QuovanStoryboards::mainStoryboardName());
    settle();

    std::vector<SetupScreen> screens;
    UIWindow* window = delegate->window();
    auto* tabs = dynamic_cast<UITabBarController*>(window->rootViewController());
    auto* nav = tabs ? dynamic_cast<UINavigationController*>(tabs->viewControllers().front().get()) : nullptr;
    // Looked up again at every call, so it gives null until the setup page is on top of the first
    // tab's navigation stack.
    const auto setup = [&] { return nav ? dynamic_cast<QuovanFirstRun*>(nav->topViewController()) : nullptr; };
    // Shoots the screen, then taps the widget (when there is one) as the way on.
    const auto step = [&](const char* name, QWidget* on) {
        settle();
        // The picture is taken before the tap, so it shows the screen the user would tap on.
        SetupScreen s{QString::fromLatin1(name), grabView(window).convertToFormat(QImage::Format_RGB32), std::nullopt};
        if (on) {
            // The centre is worked out before the tap too, while the widget still stands in its
            // place in the window.
            s.tap = on->mapTo(window, on->rect().center());
            tapView(on);
            settle();
        }
        // A screen without a widget is recorded as well, with no tap point, so a reader of the
        // list can see where the walk stopped.
        screens.push_back(std::move(s));
        return on != nullptr;
    };
    const auto helpButton = [](QuovanFirstRunHelp* help) -> QWidget* {
        return help && help->helpVC() ? help->helpVC()->controlButton() : nullptr;
    };
    const auto barButton = [&](const char* text) -> QWidget* {
        return nav ? nav->navigationBar()->buttonWithText(QString::fromLatin1(text)) : nullptr;
    };

    auto* howTo = tabs ? dynamic_cast<QuovanUsingVC*>(tabs->presentedViewController()) : nullptr;
    // The && chain sets the order: a step's widget is looked up after the step before it has
    // tapped and settled. The ten steps here and the two below give twelve screens when the whole
    // walk succeeds.
    const bool walked = step("how-to page", howTo ? howTo->finishButton() : nullptr) && setup() &&
                        step("cycle page with its help", helpButton(setup()->vc0()->help())) &&
                        step("cycle page with more help", helpButton(setup()->vc0()->help())) &&
                        step("cycle page", barButton("Next")) &&
                        step("quota page with its help", helpButton(setup()->vc1()->help())) &&
                        step("quota page", setup()->vc1()->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0))) &&
                        step("quota page, 2 GB chosen", barButton("Next")) &&
                        step("adjustment page with its help", helpButton(setup()->vc2()->help())) &&
                        step("adjustment page", barButton("Next")) &&
                        step("icon badge page", dynamic_cast<QuovanSetBadgeVC*>(setup()->vc3())
                                                    ? dynamic_cast<QuovanSetBadgeVC*>(setup()->vc3())->choiceCell(1)
                                                    : nullptr);
    if (walked) {
        step("icon badge page, Cellular chosen", barButton("Done"));
        step("summary", nullptr);
    }
    // The app is reset and the idiom put back to the phone before returning, so that a test
    // running later in this process does not start from this walk's state.
    app->resetForTesting();
    settle();
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(UIUserInterfaceIdiomPhone);
    return screens;
}

double differingShare(const QImage& a, const QImage& b)
{
    // Two null images have equal sizes (0 by 0), so the null test is needed as well; it also keeps
    // the division below from being by zero.
    if (a.size() != b.size() || a.isNull())
        return 1;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff))
                ++differing;
    // For example, 1536 unlike pixels in a 320 by 480 image give 1536 / 153600 = 0.01. The mask
    // above leaves the top byte out, so a difference in alpha alone does not count.
    return double(differing) / (double(a.width()) * a.height());
}

} // namespace quovan
