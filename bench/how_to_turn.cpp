// The how-to pager's page turn by key, from the Right key's press to the end
// of the first painted frame of the turn (the pass of the event loop in which
// its painting began has returned), offscreen, in the phone idiom. With
// animations on, that frame is the first of the slide (both pages' pictures
// are taken first); with them off, the new page itself. The pager is
// presented once; each iteration is one key press, and the slide is let run
// to its end between presses (not measured).
#include "platform/ui/UIKit.h"
#include "tests/support/ScreenTest.h"
#include "usage/screens/QuovanSummaryStoryboard.h"
#include "usage/screens/QuovanUsingVC.h"

#include "tests/support/BenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <algorithm>

namespace quovan {
namespace {

// Notes the first paint inside the pager once the key has been handled (the
// pictures the turn takes of the pages paint them too, but nothing reaches
// the screen then).
class PaintWatch : public QObject {
public:
    QWidget* pager = nullptr;
    QElapsedTimer clock;
    bool armed = false;
    qint64 paintedNs = -1;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && armed && paintedNs < 0 && pager)
            if (auto* w = qobject_cast<QWidget*>(object); w && (w == pager || pager->isAncestorOf(w)))
                paintedNs = clock.nsecsElapsed();
        return false;
    }
};

void pageTurnByKeyToFirstFrame(benchmark::State& state)
{
    const bool animated = state.range(0) != 0;
    UIView::setAnimationsEnabled(animated);
    registerSummaryStoryboard();
    auto sb = UIStoryboard::storyboardWithName(summaryStoryboardName());
    auto pager = std::dynamic_pointer_cast<QuovanUsingVC>(sb->instantiateViewControllerWithIdentifier(QStringLiteral("UsingQuovan")));
    auto root = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    {
        UIWindow window;
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        root->presentViewController(pager, false);
        settle();
        PaintWatch watch;
        watch.pager = pager->pageController()->view();
        qApp->installEventFilter(&watch);
        for (auto _ : state) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
            watch.paintedNs = -1;
            watch.armed = false;
            watch.clock.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            watch.armed = true;
            // The frame is done when the pass of the event loop that began painting it returns.
            qint64 frameNs = -1;
            while (frameNs < 0 && watch.clock.elapsed() < 5000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                if (watch.paintedNs >= 0)
                    frameNs = watch.clock.nsecsElapsed();
            }
            watch.armed = false;
            if (frameNs < 0) {
                state.SkipWithError("no frame painted within 5 s");
                break;
            }
            state.SetIterationTime(double(frameNs) / 1e9);
            state.counters["paint_begins_ms"] = double(watch.paintedNs) / 1e6;
            waitUntil([&] { return !pager->pageController()->isTurning(); });
        }
        qApp->removeEventFilter(&watch);
        pager->dismissViewControllerAnimated(false);
        settle();
    }
    root.reset();
    pager.reset();
    settle();
    UIView::setAnimationsEnabled(false);
}

BENCHMARK(pageTurnByKeyToFirstFrame)
    ->ArgName("animated")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->Repetitions(5)
    ->ComputeStatistics("min", minimumOf)
    ->ComputeStatistics("max", maximumOf)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace quovan

QUOVAN_WIDGETS_BENCHMARK_MAIN()
