// Start-up to the first painted summary, offscreen: the store opened, the
// main storyboard's tab bar built, the delegate's launch (speed-test tab,
// rating prompt, analytics, crash reporter), the summary's first load with
// the model's creation and first sample (real kernel counters), becoming
// active, and the event loop up to the summary's first paint. A normal start
// of an existing installation (not the first run, whose how-to pages cover
// the summary). The Qt application object and its platform plugin are made
// once, before the measurement.
#include "platform/ui/UIKit.h"
#include "tests/support/UsageFixture.h"
#include "usage/app/QuovanAppDelegate.h"
#include "usage/app/QuovanStoryboards.h"
#include "usage/model/QuovanUsageModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace quovan;

// Notes the first paint of any widget inside the watched view.
class PaintWatch : public QObject {
public:
    QWidget* watched = nullptr;
    bool painted = false;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched && !painted) {
            auto* w = qobject_cast<QWidget*>(object);
            if (w && (w == watched || watched->isAncestorOf(w)))
                painted = true;
        }
        return false;
    }
};

// One start; returns false when the summary did not paint within 5 s.
bool startOnce(PaintWatch& watch)
{
    UIApplication* app = UIApplication::sharedApplication();
    auto delegate = std::make_shared<QuovanAppDelegate>();
    watch.painted = false;
    watch.watched = nullptr;
    app->launch(delegate, QuovanStoryboards::mainStoryboardName());
    auto* tabs = dynamic_cast<UITabBarController*>(delegate->window()->rootViewController());
    auto* nav = tabs ? dynamic_cast<UINavigationController*>(tabs->viewControllers().front().get()) : nullptr;
    if (!nav || !nav->topViewController())
        return false;
    watch.watched = nav->topViewController()->view();
    QElapsedTimer t;
    t.start();
    while (!watch.painted && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return watch.painted;
}

void stop()
{
    UIApplication::sharedApplication()->lifecycle().quitting(); // background entry and termination
    UIApplication::sharedApplication()->resetForTesting();
    QCoreApplication::processEvents();
    UsageBench::restartProgram();
}

void BM_StartupToFirstPaintedSummary(benchmark::State& state)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    QuovanStoryboards::registerAll();
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    // The installation's first run (settings, how-to pages) before measuring.
    startOnce(watch);
    stop();
    for (auto _ : state) {
        if (!startOnce(watch)) {
            state.SkipWithError("the summary was not painted");
            break;
        }
        state.PauseTiming();
        stop();
        state.ResumeTiming();
    }
    qApp->removeEventFilter(&watch);
}
BENCHMARK(BM_StartupToFirstPaintedSummary)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
