// One counter read (VazInterfaceData update) against a bare RTM_GETLINK dump
// (socket, send, receive until done) in a namespace with 2 and with 50
// interfaces. Needs root to make the namespaces.
#include "platform/kernel/LinkDump.h"
#include "tests/support/Netns.h"
#include "tests/support/TestEnv.h"
#include "toolkit/net/VazInterfaceData.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quovan {
namespace {

// A namespace holding count interfaces: en0 and pdp_ip0, then veth pairs.
const NetNamespace* namespaceWith(int count)
{
    static std::map<int, std::unique_ptr<NetNamespace>> made;
    auto& ns = made[count];
    if (!ns) {
        ns = std::make_unique<NetNamespace>();
        QString script = QStringLiteral("ip link add en0 type veth peer name pdp_ip0");
        for (int i = 2; i + 1 < count; i += 2)
            script += QStringLiteral(" && ip link add v%1 type veth peer name v%2").arg(i).arg(i + 1);
        if (!ns->ok() || !ns->exec(script))
            return nullptr;
    }
    return ns.get();
}

// The bare dump: what any reader of the kernel's table must at least do.
int bareDump()
{
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return -1;
    static const std::vector<uint8_t> request = linkDumpRequest();
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    ::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel);
    static char buffer[64 * 1024];
    int links = 0;
    for (bool done = false; !done;) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, n);
             h = NLMSG_NEXT(h, n)) {
            if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
                done = true;
                break;
            }
            ++links;
        }
    }
    ::close(fd);
    return links;
}

// The namespace for this run's interface count; null (run skipped) without one.
const NetNamespace* prepare(benchmark::State& state)
{
    if (!runningAsRoot()) {
        state.SkipWithError("needs root");
        return nullptr;
    }
    const NetNamespace* ns = namespaceWith(static_cast<int>(state.range(0)));
    if (!ns)
        state.SkipWithError("no namespace");
    return ns;
}

void BM_BareLinkDump(benchmark::State& state)
{
    const NetNamespace* ns = prepare(state);
    if (!ns)
        return;
    EnterNetNamespace inside(*ns);
    for (auto _ : state)
        benchmark::DoNotOptimize(bareDump());
}

void BM_CounterUpdate(benchmark::State& state)
{
    const NetNamespace* ns = prepare(state);
    if (!ns)
        return;
    EnterNetNamespace inside(*ns);
    VazInterfaceData reader(nullptr, [] { return std::optional<qint64>(0); });
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.update());
}

BENCHMARK(BM_BareLinkDump)->Arg(2)->Arg(50);
BENCHMARK(BM_CounterUpdate)->Arg(2)->Arg(50);

} // namespace
} // namespace quovan

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
