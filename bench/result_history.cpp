// What a finished test costs after the measurement: adding a record to a full
// history (the whole file read and rewritten atomically), the JSON copy of a
// record with a 30-hop trace, and one web-service round trip on loopback.
#include "platform/foundation/Plist.h"
#include "platform/net/HttpConnection.h"
#include "speedtest/engine/SpeedTestResult.h"
#include "speedtest/engine/TarvikHistory.h"
#include "tests/support/http/HttpStandIn.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace quovan {
namespace {

using R = SpeedTestResult;

QVariantMap fullRecord(qint64 seconds)
{
    QVariantList trace;
    for (int hop = 1; hop <= 30; ++hop)
        trace.append(QVariantMap{{"Hop", hop}, {"Address", QString("10.0.%1.1").arg(hop)}, {"Response", 11},
                                 {"Name", QString("router-%1.example.test").arg(hop)}});
    return {{R::kTestName, "HomeNet"}, {R::kTestDate, QDateTime::fromSecsSinceEpoch(seconds)},
            {R::kInterface, 2}, {R::kSsid, "HomeNet"}, {R::kPing, 23.5}, {R::kDownloadRate, 1.25e7},
            {R::kUploadRate, 2.5e6}, {R::kDownloadBytes, qint64(125000000)}, {R::kUploadBytes, qint64(25000000)},
            {R::kDownloadTime, 10.0}, {R::kUploadTime, 10.0}, {R::kServerUrl, "ndt.example.test"},
            {R::kServerCity, "Seattle"}, {R::kHops, 30}, {R::kTrace, trace}};
}

void BM_AddToFullHistory(benchmark::State& state)
{
    QFile::remove(TarvikHistory::filePath());
    for (int i = 0; i < TarvikHistory::kMaxItems; ++i)
        TarvikHistory().addItem(fullRecord(1700000000 + i));
    qint64 next = 1800000000;
    for (auto _ : state)
        benchmark::DoNotOptimize(TarvikHistory().addItem(fullRecord(next++)));
}

// The write alone (synced, every write checked) of a full history.
void BM_WriteFullHistoryFile(benchmark::State& state)
{
    QVariantList history;
    for (int i = 0; i < TarvikHistory::kMaxItems; ++i)
        history.append(fullRecord(1700000000 + i));
    const QString path = TarvikHistory::filePath();
    for (auto _ : state)
        if (!writePlistFile(path, history))
            state.SkipWithError("the history file was not written");
}

// The text alone, to tell the writer's cost from the disk's.
void BM_FullHistoryText(benchmark::State& state)
{
    QVariantList history;
    for (int i = 0; i < TarvikHistory::kMaxItems; ++i)
        history.append(fullRecord(1700000000 + i));
    for (auto _ : state)
        benchmark::DoNotOptimize(plistToXml(history));
}

void BM_JsonCopy(benchmark::State& state)
{
    const QVariantMap record = fullRecord(1700000000);
    for (auto _ : state)
        benchmark::DoNotOptimize(R::jsonCopy(record));
}

struct Waiter : HttpConnectionDelegate {
    bool done = false;
    void connectionDidFinishLoading(HttpConnection*) override { done = true; }
    void connectionDidFail(HttpConnection*, const QString&) override { done = true; }
};

void BM_LoopbackRoundTrip(benchmark::State& state)
{
    HttpStandIn server;
    if (!server.listen()) {
        state.SkipWithError("no loopback listener");
        return;
    }
    server.setRoute("/FindMyIp.php", HttpStandInRoute::json(R"({"ip":"203.0.113.9","hostname":"h.example.test"})"));
    HttpRequest request;
    request.url = HttpRequest::urlFromBase(server.baseUrl(), "/FindMyIp.php");
    for (auto _ : state) {
        Waiter w;
        HttpConnection::start(request, &w);
        while (!w.done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

BENCHMARK(BM_AddToFullHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFullHistoryFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullHistoryText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoopbackRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quovan

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
