// NDT throughput on loopback against the test server, download and upload,
// next to a plain socket source and sink that move the same 8192-byte calls
// in the same run. Counters: both rates, their ratio, and the client's CPU
// time per byte.
#include "speedtest/engine/TarvikTcpNet.h"
#include "tests/support/ndt/NdtTestServer.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

namespace quovan {
namespace {

constexpr double kSeconds = 1.0;
constexpr size_t kCall = 8192;

double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double threadCpu()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Reports like the driver's screen would, and answers 0.
class Quiet : public TarvikTcpNetDelegate {
public:
    int TarvikTcpNetUpdate(TarvikTcpNet*, int) override { return 0; }
};

struct Measure {
    double bytes = 0;
    double seconds = 0;
    double cpu = 0;
};

// A connected loopback pair: {client end, server end}.
std::pair<int, int> loopbackPair()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const int server = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    const int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return {client, server};
}

// Plain download: a thread sends 8192-byte calls for kSeconds; we read 8192 at a time.
Measure plainDownload()
{
    auto [client, server] = loopbackPair();
    std::thread source([fd = server] {
        std::vector<char> block(kCall, 'A');
        const double start = now();
        while (now() - start < kSeconds)
            if (::send(fd, block.data(), block.size(), MSG_NOSIGNAL) <= 0)
                break;
        ::close(fd);
    });
    std::vector<char> buffer(kCall);
    Measure m;
    const double cpu0 = threadCpu();
    const double start = now();
    for (ssize_t n; (n = ::recv(client, buffer.data(), buffer.size(), 0)) > 0;)
        m.bytes += double(n);
    m.seconds = now() - start;
    m.cpu = threadCpu() - cpu0;
    source.join();
    ::close(client);
    return m;
}

// Plain upload: we send 8192-byte calls for kSeconds; a thread reads them.
Measure plainUpload()
{
    auto [client, server] = loopbackPair();
    std::thread sink([fd = server] {
        std::vector<char> buffer(1 << 16);
        while (::recv(fd, buffer.data(), buffer.size(), 0) > 0) {
        }
        ::close(fd);
    });
    std::vector<char> block(kCall, ' ');
    Measure m;
    const double cpu0 = threadCpu();
    const double start = now();
    while (now() - start < kSeconds) {
        const ssize_t n = ::send(client, block.data(), block.size(), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        m.bytes += double(n);
    }
    m.seconds = now() - start;
    m.cpu = threadCpu() - cpu0;
    ::close(client);
    sink.join();
    return m;
}

Measure ndtRun(int test)
{
    NdtServerScript script;
    script.testList = QByteArray::number(test);
    script.downloadSeconds = kSeconds;
    script.checkUploadPattern = false; // a plain sink checks nothing either
    NdtTestServer server(script);
    NdtClientConfig config;
    config.controlPort = server.port();
    config.uploadSeconds = kSeconds;
    TarvikTcpNet net(config);
    Quiet quiet;
    Measure m;
    const double cpu0 = threadCpu();
    if (net.connectToHost("127.0.0.1") != 0 || net.startAllTests(6, &quiet) != 0)
        return m;
    m.cpu = threadCpu() - cpu0; // the whole exchange, streams and control
    m.bytes = double(test == NdtTestDownload ? net.downBytes() : net.upBytes());
    m.seconds = net.elapsedTime();
    server.waitForSession();
    return m;
}

void report(benchmark::State& state, const Measure& ndt, const Measure& plain)
{
    const double ndtRate = ndt.seconds > 0 ? ndt.bytes / ndt.seconds : 0;
    const double plainRate = plain.seconds > 0 ? plain.bytes / plain.seconds : 0;
    state.counters["ndt_MBps"] = ndtRate / 1e6;
    state.counters["plain_MBps"] = plainRate / 1e6;
    state.counters["ratio"] = plainRate > 0 ? ndtRate / plainRate : 0;
    state.counters["client_cpu_ns_per_byte"] = ndt.bytes > 0 ? ndt.cpu * 1e9 / ndt.bytes : 0;
    state.counters["plain_cpu_ns_per_byte"] = plain.bytes > 0 ? plain.cpu * 1e9 / plain.bytes : 0;
}

void accumulate(Measure& total, const Measure& one)
{
    total.bytes += one.bytes;
    total.seconds += one.seconds;
    total.cpu += one.cpu;
}

template <int Test, Measure (*Plain)()>
void throughput(benchmark::State& state)
{
    Measure ndt, plain;
    for (auto _ : state) {
        // Alternate so that both see the same machine load.
        accumulate(ndt, ndtRun(Test));
        accumulate(plain, Plain());
    }
    report(state, ndt, plain);
}

void BM_NdtDownload(benchmark::State& state) { throughput<NdtTestDownload, plainDownload>(state); }
void BM_NdtUpload(benchmark::State& state) { throughput<NdtTestUpload, plainUpload>(state); }

BENCHMARK(BM_NdtDownload)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NdtUpload)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace quovan

BENCHMARK_MAIN();
