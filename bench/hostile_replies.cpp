// The process's memory while its web exchanges meet hostile peers: a 2 GiB
// reply, an endless one and one that trickles a byte every 2 s (on a 3 s
// deadline), for a statistics request (64 KiB cap) and a map tile (1 MiB cap),
// also with the main thread busy for 2 s meanwhile, as the NDT exchange keeps
// it. peak_above_idle_MB is the resident-set peak (VmHWM, reset before each
// run) less the resident set before the request; the peer runs on a thread of
// its own so that it keeps sending while the main thread is busy.
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpConnection.h"
#include "platform/ui/MKMapTileLoader.h"
#include "speedtest/engine/SpeedTestSettings.h"
#include "speedtest/engine/TarvikGetStats.h"
#include "tests/support/BenchMain.h"
#include "tests/support/http/HttpStandIn.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <memory>

namespace quovan {
namespace {

long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// A stand-in on a thread of its own.
class Peer {
public:
    explicit Peer(const HttpStandInRoute& route)
    {
        thread_.start();
        context_.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &context_,
            [this, route] {
                server_ = std::make_unique<HttpStandIn>();
                server_->listen();
                server_->setRoute(QStringLiteral("/user-results/globalstats.php"), route);
                server_->setRoute(QStringLiteral("/tiles/1/0/0.png"), route);
                base_ = server_->baseUrl();
            },
            Qt::BlockingQueuedConnection);
    }
    ~Peer()
    {
        QMetaObject::invokeMethod(&context_, [this] { server_.reset(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    QString base() const { return base_; }
    qint64 sent()
    {
        qint64 n = 0;
        QMetaObject::invokeMethod(&context_, [&] { n = server_->streamedBytes(); }, Qt::BlockingQueuedConnection);
        return n;
    }

private:
    QThread thread_;
    QObject context_;
    std::unique_ptr<HttpStandIn> server_;
    QString base_;
};

struct StatsSink : TarvikGetStatsDelegate {
    bool answered = false;
    void setGlobalStats(const std::optional<QVariantMap>&) override { answered = true; }
    void setNearbyStats(const std::optional<QVariantMap>&) override {}
};

HttpStandInRoute hostile(int kind)
{
    switch (kind) {
    case 0:
        return HttpStandInRoute::streamed(qint64(2) << 30);
    case 1:
        return HttpStandInRoute::endlessBody();
    default:
        return HttpStandInRoute::trickle(2000);
    }
}

void run(benchmark::State& state, bool tile)
{
    const int kind = int(state.range(0));
    const bool busy = state.range(1) != 0;
    HttpConnection::setTotalTimeoutMsForTesting(3000);
    for (auto _ : state) {
        Peer peer(hostile(kind));
        const long idle = residentKiB();
        if (!resetPeak())
            state.SkipWithError("the peak cannot be reset");
        QElapsedTimer clock;
        clock.start();
        bool done = false;
        StatsSink sink;
        TarvikGetStats stats;
        QMetaObject::Connection arrived;
        if (tile) {
            UserDefaults::standard().setObject(peer.base() + QStringLiteral("/tiles/{z}/{x}/{y}.png"),
                                               MKMapTileLoader::kTileAddressKey);
            MKMapTileLoader::shared().resetForTesting();
            MKMapTileLoader::shared().tile(1, 0, 0);
        } else {
            UserDefaults::standard().setObject(peer.base(), SpeedTestSettings::kServiceAddressKey);
            stats.setDelegate(&sink);
            stats.getGlobalStatsForIfa(2, QString());
        }
        if (busy)
            QThread::msleep(2000);
        while (!done && clock.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
            done = tile ? MKMapTileLoader::shared().pendingFetches() == 0 : sink.answered;
        }
        state.counters["ms"] = double(clock.elapsed());
        state.counters["ended"] = done ? 1 : 0;
        state.counters["peak_above_idle_MB"] = double(peakKiB() - idle) / 1024.0;
        state.counters["peer_sent_MB"] = double(peer.sent()) / (1024.0 * 1024.0);
    }
    HttpConnection::setTotalTimeoutMsForTesting(0);
}

void BM_StatisticsHostileReply(benchmark::State& state) { run(state, false); }
void BM_TileHostileReply(benchmark::State& state) { run(state, true); }

// range(0): 0 a 2 GiB reply, 1 an endless one, 2 a trickle; range(1): main thread busy 2 s.
BENCHMARK(BM_StatisticsHostileReply)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TileHostileReply)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace quovan

QUOVAN_WIDGETS_BENCHMARK_MAIN()
