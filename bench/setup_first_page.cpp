// From the how-to pages' Done to the first setup page painted with its help
// popover, offscreen. Each run is a first launch of the real program in a
// fresh installation (main storyboard, how-to pages presented over the
// summary); Done is clicked through the real button, and the clock stops in a
// paint hook on the application once the billing-cycle page and the popover
// over it have both been painted, the popover with some opacity (its first
// frame at alpha 0 draws nothing a user sees). That first paint is a frame of
// the popover's zoom-in, not its end. The first launch of the process, which
// loads fonts and images, is not measured.
#include "platform/ui/UIKit.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/UsageFixture.h"
#include "toolkit/ui/VazPopoverView.h"
#include "usage/app/QuovanAppDelegate.h"
#include "usage/app/QuovanStoryboards.h"
#include "usage/screens/QuovanBillingCycleVC.h"
#include "usage/screens/QuovanFirstRun.h"
#include "usage/screens/QuovanFirstRunHelp.h"
#include "usage/screens/QuovanUsingVC.h"

#include "tests/support/BenchMain.h"

#include <QElapsedTimer>
#include <algorithm>

namespace quovan {
namespace {

// Notes when the setup pager's first page and a visible popover are painted.
class SetupPaintWatch : public QObject {
public:
    UINavigationController* nav = nullptr;
    QElapsedTimer clock;
    qint64 pageNs = -1, popoverNs = -1;

    bool done() const { return pageNs >= 0 && popoverNs >= 0; }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !nav || !clock.isValid() || done())
            return false;
        auto* w = qobject_cast<QWidget*>(object);
        auto* setup = w ? qobject_cast<QuovanFirstRun*>(nav->topViewController()) : nullptr;
        if (!setup || !setup->vc0() || !setup->vc0()->isViewLoaded())
            return false;
        UIView* page = setup->vc0()->view();
        if (pageNs < 0 && (w == page || page->isAncestorOf(w)))
            pageNs = clock.nsecsElapsed();
        VazPopoverView* popover = setup->vc0()->help()->popover();
        if (popoverNs < 0 && popover && (w == popover || popover->isAncestorOf(w)) && popover->presentedAlpha() > 0)
            popoverNs = clock.nsecsElapsed();
        return false;
    }
};

// One first launch up to the how-to pages' Done, the press, and the wait for
// the paints; the elapsed time to the later of the two, or -1.
double launchAndPressDone(SetupPaintWatch& watch)
{
    UsageBench bench;
    bench.setCounts(1000, 100, 5000, 500);
    UIApplication* app = UIApplication::sharedApplication();
    auto delegate = std::make_shared<QuovanAppDelegate>();
    app->launch(delegate, QuovanStoryboards::mainStoryboardName());
    settle();
    auto* tabs = qobject_cast<UITabBarController*>(delegate->window()->rootViewController());
    auto* howTo = tabs ? qobject_cast<QuovanUsingVC*>(tabs->presentedViewController()) : nullptr;
    double seconds = -1;
    if (howTo && howTo->finishButton()) {
        watch.nav = qobject_cast<UINavigationController*>(tabs->viewControllers().front().get());
        watch.pageNs = watch.popoverNs = -1;
        watch.clock.start();
        tapView(howTo->finishButton());
        while (!watch.done() && watch.clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (watch.done())
            seconds = double(std::max(watch.pageNs, watch.popoverNs)) / 1e9;
        watch.clock.invalidate();
        watch.nav = nullptr;
    }
    app->resetForTesting();
    settle();
    return seconds;
}

void setupFirstPagePainted(benchmark::State& state)
{
    QuovanStoryboards::registerAll();
    SetupPaintWatch watch;
    qApp->installEventFilter(&watch);
    static bool warmed = false;
    if (!warmed) {
        launchAndPressDone(watch);
        warmed = true;
    }
    for (auto _ : state) {
        const double seconds = launchAndPressDone(watch);
        if (seconds < 0) {
            state.SkipWithError("the first setup page and its popover were not painted within 5 s");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["page_ms"] = double(watch.pageNs) / 1e6;
    }
    qApp->removeEventFilter(&watch);
}

BENCHMARK(setupFirstPagePainted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(20)
    ->ComputeStatistics("min", minimumOf)
    ->ComputeStatistics("max", maximumOf)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace quovan

QUOVAN_WIDGETS_BENCHMARK_MAIN()
