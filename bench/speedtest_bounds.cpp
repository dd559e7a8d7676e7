// How long the speed test's bounded waits take, as figures rather than test
// assertions: device facts and a server search on a desktop without the
// system bus or GeoClue (aim: no wait at all), and an NDT upload the server
// never reads (the stream ends at the send time-out, 1 s here, once the
// socket buffers are full; the missing result then takes one more second),
// and how long an abort takes to end the NDT exchange in each of its waits
// (aim: well under a second; the waits themselves last 30 s here).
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
#include <chrono>
#include <sys/wait.h>
#include <unistd.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

namespace quovan {
namespace {

void withoutSystemBus()
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/quovan-bench-bus");
}

// Qt keeps a process's system-bus connection, made or failed, for its life:
// only the first lookup of a process tries the bus, and that is the one a
// user waits on. Each lookup runs in a child forked for it (this process
// never touches the bus) and times itself.
void BM_DeviceFactsFirstLookupWithoutTheSystemBus(benchmark::State& state)
{
    withoutSystemBus();
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(WifiInfo::currentSsid());
            benchmark::DoNotOptimize(CarrierInfo::current());
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            [[maybe_unused]] const auto written = ::write(fds[1], &seconds, sizeof seconds);
            ::_exit(0);
        }
        ::close(fds[1]);
        double seconds = -1;
        const bool read = pid > 0 && ::read(fds[0], &seconds, sizeof seconds) == sizeof seconds;
        ::close(fds[0]);
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
        if (!read) {
            state.SkipWithError("the lookup's child gave no time");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_DeviceFactsFirstLookupWithoutTheSystemBus)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);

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

struct AbortPhase {
    const char* name;
    std::optional<NdtFault> fault; // none: the control connect never completes
    const char* reached;
};
const AbortPhase kAbortPhases[] = {
    {"connecting", std::nullopt, ""},
    {"queued", NdtFault{NdtStep::Queue, NdtFaultAction::Endless, "9990", 0}, "endless queue"},
    {"login", NdtFault{NdtStep::Version, NdtFaultAction::Silent, {}, 0}, "silent"},
    {"upload", NdtFault{NdtStep::Stream, NdtFaultAction::Stall, {}, NdtTestUpload}, "stalled"},
    {"upload results", NdtFault{NdtStep::ServerResult, NdtFaultAction::Silent, {}, NdtTestUpload}, "silent"},
    {"download", NdtFault{NdtStep::Stream, NdtFaultAction::Stall, {}, NdtTestDownload}, "stalled"},
    {"download results", NdtFault{NdtStep::Finalize, NdtFaultAction::Silent, {}, NdtTestDownload}, "silent"},
};

// Seconds from cancel() until the exchange has returned, waiting in one phase.
void BM_NdtAbortLatency(benchmark::State& state)
{
    const AbortPhase& phase = kAbortPhases[state.range(0)];
    state.SetLabel(phase.name);
    double total = 0;
    int aborted = 0;
    for (auto _ : state) {
        NdtServerScript script;
        script.trickleSeconds = 0.1;
        script.uploadSeconds = script.downloadSeconds = 0.3; // quick to the results
        if (phase.fault)
            script.faults = {*phase.fault};
        NdtTestServer server(script);
        HangingPort hanging;
        NdtClientConfig config;
        config.controlPort = phase.fault ? server.port() : hanging.port();
        config.connectTimeoutSeconds = config.ioTimeoutSeconds = 30;
        config.queueSeconds = config.downloadLimitSeconds = 60;
        config.uploadSeconds = 30;
        TarvikTcpNet net(config);
        std::atomic<int> result{-1};
        std::thread client([&] {
            int r = net.connectToHost("127.0.0.1");
            if (r == 0)
                r = net.startAllTests(6, nullptr);
            result = r;
        });
        if (*phase.reached)
            server.waitForEvent(phase.reached, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto start = std::chrono::steady_clock::now();
        net.cancel();
        client.join();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        aborted += result == NdtAbortedByDelegate;
    }
    state.counters["abort_ms"] = benchmark::Counter(total * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ended_as_abort"] = benchmark::Counter(aborted, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NdtAbortLatency)->DenseRange(0, int(std::size(kAbortPhases)) - 1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace quovan

QUOVAN_BENCHMARK_MAIN()
