// Resident memory over open-help-close cycles of the setup pager in the real
// program's screens, offscreen. One cycle: the summary opens the setup pager,
// each of the three editor pages shows its help popover and the help's button
// closes it (the first page's "More" then "Continue"), Next moves on, and Done
// on the last page saves and closes the pager. After a warm-up of 10 cycles
// the resident set (from /proc/self/statm) and the count of live widgets are
// sampled every 20 cycles; the curve is printed, the counters give its ends.
// A pager still alive after its cycle is counted as kept.
// QUOVAN_CYCLES=N sets the number of measured cycles (default 200);
// QUOVAN_ANIMATIONS=1 runs the zoom-in and shrink on their timers as on a
// display (slower: about half a second per popover).
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/UIKit.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/UsageFixture.h"
#include "usage/app/QuovanAppDelegate.h"
#include "usage/app/QuovanStoryboards.h"
#include "usage/screens/QuovanAdjustVC.h"
#include "usage/screens/QuovanBillingCycleVC.h"
#include "usage/screens/QuovanFirstRun.h"
#include "usage/screens/QuovanFirstRunHelp.h"
#include "usage/screens/QuovanHelpPopoverVC.h"
#include "usage/screens/QuovanQuotaVC.h"
#include "usage/screens/QuovanSummaryVC.h"

#include "tests/support/BenchMain.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace quovan {
namespace {

constexpr int warmUp = 10;
constexpr int sampleEvery = 20;

// Runs the event loop until the condition holds (at most 5 s).
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Presses the help's button until its popover has gone.
bool closeHelp(QuovanFirstRunHelp* help)
{
    if (!waitFor([help] { return help->isShown() && help->helpVC(); }))
        return false;
    for (int press = 0; press < 2 && help->isShown(); ++press) {
        if (!help->helpVC())
            return false;
        tapView(help->helpVC()->controlButton());
        settle();
    }
    return waitFor([help] { return !help->isShown(); });
}

bool next(QuovanFirstRun* setup, int expectedPage)
{
    setup->navButton()->trigger(setup);
    settle();
    return setup->currentPageIndex() == expectedPage;
}

// One cycle; false when a step did not happen. kept: the pager outlived it.
bool cycle(QuovanSummaryVC* summary, UINavigationController* nav, bool& kept)
{
    summary->firstRun(nullptr);
    settle();
    auto* setup = qobject_cast<QuovanFirstRun*>(nav->topViewController());
    if (!setup || !setup->vc0() || !setup->vc1() || !setup->vc2())
        return false;
    std::weak_ptr<UIViewController> pager = setup->shared_from_this();
    const bool steps = closeHelp(setup->vc0()->help()) && next(setup, 1) && closeHelp(setup->vc1()->help()) &&
                       next(setup, 2) && closeHelp(setup->vc2()->help()) && next(setup, 3);
    if (!steps)
        return false;
    setup->navButton()->trigger(setup); // Done
    waitFor([&pager] { return pager.expired(); });
    kept = !pager.expired();
    return nav->topViewController() == summary;
}

void setupHelpCycles(benchmark::State& state)
{
    const int asked = qEnvironmentVariableIntValue("QUOVAN_CYCLES");
    const int cycles = asked > 0 ? asked : 200;
    const bool animated = qEnvironmentVariableIntValue("QUOVAN_ANIMATIONS") != 0;
    state.SetLabel(animated ? "animated" : "offscreen");
    UIView::setAnimationsEnabled(animated);
    QuovanStoryboards::registerAll();
    for (auto _ : state) {
        UsageBench bench;
        bench.setCounts(1000, 100, 5000, 500);
        UserDefaults::standard().setBool(true, QStringLiteral("First Run")); // no how-to pages
        UIApplication* app = UIApplication::sharedApplication();
        auto delegate = std::make_shared<QuovanAppDelegate>();
        app->launch(delegate, QuovanStoryboards::mainStoryboardName());
        settle();
        auto* tabs = qobject_cast<UITabBarController*>(delegate->window()->rootViewController());
        auto* nav = tabs ? qobject_cast<UINavigationController*>(tabs->viewControllers().front().get()) : nullptr;
        auto* summary = nav ? qobject_cast<QuovanSummaryVC*>(nav->topViewController()) : nullptr;
        if (!summary) {
            state.SkipWithError("no summary on the first tab");
            break;
        }
        std::vector<std::pair<long, long>> curve; // resident KiB, live widgets
        int keptPagers = 0;
        bool failed = false;
        for (int i = 0; i < warmUp + cycles && !failed; ++i) {
            bool kept = false;
            failed = !cycle(summary, nav, kept);
            keptPagers += kept ? 1 : 0;
            const int done = i + 1 - warmUp;
            if (done >= 0 && done % sampleEvery == 0)
                curve.emplace_back(residentKiB(), long(QApplication::allWidgets().size()));
        }
        app->resetForTesting();
        settle();
        if (failed || curve.empty()) {
            state.SkipWithError("a setup cycle did not go through");
            break;
        }
        std::printf("%s cycles after warm-up: resident KiB, live widgets\n", animated ? "animated" : "offscreen");
        for (size_t k = 0; k < curve.size(); ++k)
            std::printf("  %4d  %7ld  %5ld\n", int(k) * sampleEvery, curve[k].first, curve[k].second);
        long lo = curve.front().first, hi = lo;
        for (const auto& [rss, widgets] : curve) {
            lo = std::min(lo, rss);
            hi = std::max(hi, rss);
        }
        state.counters["rss_start_kib"] = double(curve.front().first);
        state.counters["rss_end_kib"] = double(curve.back().first);
        state.counters["rss_range_kib"] = double(hi - lo);
        state.counters["widgets_start"] = double(curve.front().second);
        state.counters["widgets_end"] = double(curve.back().second);
        state.counters["pagers_kept"] = keptPagers;
    }
}

BENCHMARK(setupHelpCycles)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace quovan

QUOVAN_WIDGETS_BENCHMARK_MAIN()
