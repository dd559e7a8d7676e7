// How long the speed test's bounded waits take, as figures rather than test
// assertions: device facts and a server search on a desktop without the
// system bus or GeoClue (aim: no wait at all), and an NDT upload the server
// never reads (the stream ends at the send time-out, 1 s here, once the
// socket buffers are full; the missing result then takes one more second).
#include "platform/foundation/UserDefaults.h"
#include "platform/services/CarrierInfo.h"
#include "platform/services/LocationManager.h"
#include "platform/services/WifiInfo.h"
#include "speedtest/engine/SpeedTestSettings.h"
#include "speedtest/engine/TarvikTcpNet.h"
#include "speedtest/engine/TarvikTcpSrvr.h"
#include "tests/locator/FakeInterfaces.h"
#include "tests/support/BenchMain.h"
#include "tests/support/ndt/NdtTestServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGeoPositionInfoSource>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace quovan {
namespace {

void withoutSystemBus()
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/quovan-bench-bus");
}

void BM_DeviceFactsWithoutTheSystemBus(benchmark::State& state)
{
    withoutSystemBus();
    for (auto _ : state) {
        benchmark::DoNotOptimize(WifiInfo::currentSsid());
        benchmark::DoNotOptimize(CarrierInfo::current());
    }
}
BENCHMARK(BM_DeviceFactsWithoutTheSystemBus)->Unit(benchmark::kMicrosecond)->UseRealTime();

struct Answers : TarvikTcpSrvrDelegate {
    int count = 0;
    void TarvikTcpSrvrFound(TarvikTcpSrvr*) override { ++count; }
    void TarvikTcpSrvrError(TarvikTcpSrvr*, const TarvikError&) override { ++count; }
};

void BM_ServerSearchWithoutGeoClue(benchmark::State& state)
{
    withoutSystemBus();
    std::unique_ptr<QGeoPositionInfoSource> probe(QGeoPositionInfoSource::createDefaultSource(nullptr));
    if (!probe || probe->sourceName() != "geoclue2") {
        state.SkipWithError("the default position source here is not GeoClue");
        return;
    }
    // No look-up address: the bundled site list answers, so only the fix is timed.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    UserDefaults::resetStandardForTesting();
    UserDefaults::standard().removeObjectForKey(SpeedTestSettings::kLookupAddressKey);
    FakeInterfaces::install(FakeInterfaces::Network::Wifi);
    for (auto _ : state) {
        TarvikTcpSrvr locator;
        Answers answers;
        locator.setDelegate(&answers);
        if (locator.locate() != 0) {
            state.SkipWithError("the search did not start");
            break;
        }
        QDeadlineTimer deadline(30000);
        while (answers.count == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    FakeInterfaces::uninstall();
}
BENCHMARK(BM_ServerSearchWithoutGeoClue)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NdtUploadTheServerNeverReads(benchmark::State& state)
{
    NdtServerScript script;
    script.testList = QByteArray("2");
    script.faults = {{NdtStep::Stream, NdtFaultAction::Stall, {}, NdtTestUpload}};
    NdtTestServer server(script);
    double elapsed = 0;
    for (auto _ : state) {
        NdtClientConfig config;
        config.controlPort = server.port();
        config.ioTimeoutSeconds = 1.0;
        config.uploadSeconds = 30;
        TarvikTcpNet net(config);
        if (net.connectToHost("127.0.0.1") == 0)
            net.startAllTests(6, nullptr);
        elapsed += net.elapsedTime();
        server.waitForSession();
    }
    state.counters["stream_s"] = benchmark::Counter(elapsed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NdtUploadTheServerNeverReads)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace quovan

QUOVAN_BENCHMARK_MAIN()
