// The speed-test screen's costs: painting the meter per frame at the tablet
// row size, main-thread CPU while the needle animates at 5 updates a second,
// loopback rates with the real screen as the driver's delegate against the
// driver with a delegate that does nothing (same run, alternating), and
// resident memory over 50 back-to-back loopback tests through the screen.
#include "platform/foundation/UserDefaults.h"
#include "platform/services/WifiInfo.h"
#include "platform/ui/UIKit.h"
#include "speedtest/engine/SpeedTestSettings.h"
#include "speedtest/screens/TarvikLibMainVC.h"
#include "speedtest/screens/TarvikLibMeterCell.h"
#include "speedtest/screens/TarvikLibMeterStoryboard.h"
#include "tests/locator/FakeInterfaces.h"
#include "tests/support/BenchMain.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/ndt/NdtTestServer.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <ctime>

namespace quovan {
namespace {

double threadCpu()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct AnimationsOn {
    bool was = UIView::areAnimationsEnabled();
    AnimationsOn() { UIView::setAnimationsEnabled(true); }
    ~AnimationsOn() { UIView::setAnimationsEnabled(was); }
};

// One frame of the meter at the tablet's speedometer row (768 x 500), the
// needle moved each frame; the dial is drawn once per size and kept.
void BM_MeterPaint(benchmark::State& state)
{
    const double ratio = double(state.range(0));
    TarvikLibMeterCell cell;
    cell.setFrame(CGRect(0, 0, 768, 500));
    cell.layoutIfNeeded();
    TarvikLibMeterView* meter = cell.meterView;
    QImage image(QSize(int(meter->width() * ratio), int(meter->height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    float mbps = 0;
    for (auto _ : state) {
        meter->setValue(mbps);
        mbps = mbps > 45 ? 0.1f : mbps + 0.7f;
        image.fill(Qt::white);
        QPainter p(&image);
        meter->paintMeter(p);
    }
}
BENCHMARK(BM_MeterPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// 10 s of needle animation shown in a window, 5 new values a second: the
// main thread's CPU time as a share of one core.
void BM_NeedleAnimationCpu(benchmark::State& state)
{
    AnimationsOn on;
    for (auto _ : state) {
        UIWindow window(CGRect(0, 0, 768, 1024));
        auto root = std::make_shared<UIViewController>();
        window.setRootViewController(root);
        auto* cell = new TarvikLibMeterCell;
        cell->setFrame(CGRect(0, 0, 768, 500));
        root->view()->addSubview(cell);
        window.makeKeyAndVisible();
        settle();
        int step = 0;
        QTimer updates;
        QObject::connect(&updates, &QTimer::timeout, [&] {
            // Rates that swing across the scale, as a test's readings do.
            const float rates[] = {0, 5e5f, 2.5e6f, 6e6f, 1.2e6f, 4e6f, 3e5f, 5.5e6f};
            cell->updateValue(rates[step++ % 8], 0);
        });
        updates.start(200);
        const double cpu0 = threadCpu();
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(10000);
        const double cpu = threadCpu() - cpu0;
        const double seconds = double(wall.nsecsElapsed()) * 1e-9;
        updates.stop();
        state.counters["cpu_share_of_core"] = cpu / seconds;
        state.counters["updates"] = step;
    }
}
BENCHMARK(BM_NeedleAnimationCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A delegate that answers like the screen but does nothing.
struct QuietScreen : TarvikTcpSpeedDelegate {
    bool ended = false;
    int TarvikTcpSpeedUpdateStatus(TarvikTcpSpeed*, int status) override
    {
        if (status == SpeedTestComplete || status == SpeedTestEnded)
            ended = true;
        return status == SpeedTestEnded ? 1 : 0;
    }
};

struct Loopback {
    std::unique_ptr<NdtTestServer> server;
    explicit Loopback(double seconds)
    {
        NdtServerScript script;
        script.downloadSeconds = seconds;
        script.checkUploadPattern = false;
        server = std::make_unique<NdtTestServer>(script);
        NdtClientConfig config;
        config.controlPort = server->port();
        config.uploadSeconds = seconds;
        TarvikTcpSpeed::setNdtConfigForTesting(config);
        FakeInterfaces::install(FakeInterfaces::Network::Wifi);
        WifiInfo::setSsidSourceForTesting([] { return QStringLiteral("Bench"); });
        VazTrace::setConnectivityCheckForTesting([] { return true; });
        TarvikTcpSrvr::defaultModel().setServer(QVariantMap{{"fqdn", "127.0.0.1"}, {"city", "Loopback"}});
    }
    ~Loopback()
    {
        TarvikTcpSpeed::setNdtConfigForTesting(std::nullopt);
        VazTrace::setConnectivityCheckForTesting({});
        WifiInfo::setSsidSourceForTesting({});
        FakeInterfaces::uninstall();
    }
};

struct ScreenInWindow {
    std::shared_ptr<TarvikLibMainVC> screen;
    std::shared_ptr<UINavigationController> nav;
    std::unique_ptr<UIWindow> window;
    ScreenInWindow()
    {
        UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(UIUserInterfaceIdiomPad);
        registerTarvikLibMeterStoryboards();
        auto sb = UIStoryboard::storyboardWithName(speedTestStoryboardName(true));
        nav = std::dynamic_pointer_cast<UINavigationController>(sb->instantiateInitialViewController());
        screen = std::dynamic_pointer_cast<TarvikLibMainVC>(nav->topViewController()->shared_from_this());
        window = std::make_unique<UIWindow>();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        settle();
    }
    // One test through the screen, to its end (trace included).
    bool run()
    {
        TarvikTcpSpeed& d = TarvikTcpSpeed::defaultModel();
        screen->startSpeedTest(nullptr);
        return QTest::qWaitFor([&] { return screen->testPhase() == TestPhaseFinished && !d.bTesting() && !VazTrace::defaultTrace().isTracing(); },
                               60000);
    }
};

bool runQuiet()
{
    TarvikTcpSpeed& d = TarvikTcpSpeed::defaultModel();
    QuietScreen quiet;
    d.setDelegate(&quiet);
    if (d.startToServer(&TarvikTcpSrvr::defaultModel()) != 0)
        return false;
    const bool ok = QTest::qWaitFor([&] { return quiet.ended && !d.bTesting(); }, 60000);
    d.setDelegate(nullptr);
    return ok;
}

// Download and upload rates through the screen over the driver alone, in
// turns, 3 s a stream.
void BM_ScreenRatesAgainstEngine(benchmark::State& state)
{
    AnimationsOn on;
    Loopback loopback(3.0);
    ScreenInWindow shown;
    TarvikTcpSpeed& d = TarvikTcpSpeed::defaultModel();
    double screenDown = 0, screenUp = 0, aloneDown = 0, aloneUp = 0;
    int runs = 0;
    for (auto _ : state) {
        if (!runQuiet()) {
            state.SkipWithError("the test without the screen did not end (ICMP needs root)");
            return;
        }
        aloneDown += d.downBPS();
        aloneUp += d.upBPS();
        if (!shown.run()) {
            state.SkipWithError("the test through the screen did not end");
            return;
        }
        screenDown += d.downBPS();
        screenUp += d.upBPS();
        ++runs;
    }
    state.counters["screen_down_MBps"] = screenDown / runs / 1e6;
    state.counters["alone_down_MBps"] = aloneDown / runs / 1e6;
    state.counters["down_ratio"] = aloneDown > 0 ? screenDown / aloneDown : 0;
    state.counters["screen_up_MBps"] = screenUp / runs / 1e6;
    state.counters["alone_up_MBps"] = aloneUp / runs / 1e6;
    state.counters["up_ratio"] = aloneUp > 0 ? screenUp / aloneUp : 0;
}
BENCHMARK(BM_ScreenRatesAgainstEngine)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

// Resident memory after the first test and after 50 more, back to back.
void BM_MemoryOver50Tests(benchmark::State& state)
{
    Loopback loopback(0.2);
    ScreenInWindow shown;
    for (auto _ : state) {
        if (!shown.run()) {
            state.SkipWithError("the first test did not end (ICMP needs root)");
            return;
        }
        settle();
        const double before = double(residentKiB()) / 1024.0;
        for (int i = 0; i < 50; ++i) {
            if (!shown.run()) {
                state.SkipWithError("a test did not end");
                return;
            }
        }
        settle();
        state.counters["rss_first_MB"] = before;
        state.counters["rss_growth_MB"] = double(residentKiB()) / 1024.0 - before;
    }
}
BENCHMARK(BM_MemoryOver50Tests)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace quovan

QUOVAN_WIDGETS_BENCHMARK_MAIN()
