// The reachability watcher inside a namespace made here (needs root):
// the time from a route change (made through rtnetlink by this program, its
// acknowledgement taken) to the delegate's call, and the processor time the
// watcher takes while nothing changes.
#include "platform/foundation/Log.h"
#include "platform/kernel/Netlink.h"
#include "tests/support/BenchMain.h"
#include "tests/support/Netns.h"
#include "tests/support/TestEnv.h"
#include "toolkit/net/VazReachability.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/resource.h>
#include <unistd.h>

namespace quovan {
namespace {

struct Waiter : VazReachabilityDelegate {
    QEventLoop loop;
    void VazReachabilityLocalStatusHostStatus(VazReachability&, int, int) override { loop.quit(); }
};

// Adds or removes the default route over the interface; true once acknowledged.
bool changeDefaultRoute(bool add, unsigned interfaceIndex)
{
    std::vector<uint8_t> request(NLMSG_SPACE(sizeof(rtmsg)) + RTA_SPACE(sizeof(quint32)), 0);
    auto* header = reinterpret_cast<nlmsghdr*>(request.data());
    header->nlmsg_len = uint32_t(request.size());
    header->nlmsg_type = add ? RTM_NEWROUTE : RTM_DELROUTE;
    header->nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | (add ? NLM_F_CREATE | NLM_F_EXCL : 0);
    auto* route = reinterpret_cast<rtmsg*>(NLMSG_DATA(header));
    route->rtm_family = AF_INET;
    route->rtm_table = RT_TABLE_MAIN;
    route->rtm_protocol = RTPROT_BOOT;
    route->rtm_scope = RT_SCOPE_LINK;
    route->rtm_type = RTN_UNICAST;
    auto* oif = reinterpret_cast<rtattr*>(request.data() + NLMSG_SPACE(sizeof(rtmsg)));
    oif->rta_type = RTA_OIF;
    oif->rta_len = RTA_LENGTH(sizeof(quint32));
    const quint32 index = interfaceIndex;
    std::memcpy(RTA_DATA(oif), &index, sizeof index);
    return netlinkExchange(request, false, [](const nlmsghdr&, const uint8_t*, size_t) { return true; })
        == NetlinkExchange::Ok;
}

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_RouteChangeToDelegateCall(benchmark::State& state)
{
    if (!runningAsRoot()) {
        state.SkipWithError("needs root (network namespaces)");
        return;
    }
    NetNamespace ns;
    if (!ns.ok() || !ns.exec("ip link add en0 type veth peer name wpeer && ip addr add 10.91.0.1/24 dev en0"
                             " && ip link set wpeer up && ip link set en0 up")) {
        state.SkipWithError("cannot make the namespace");
        return;
    }
    EnterNetNamespace inside(ns);
    const unsigned en0 = ::if_nametoindex("en0");
    VazReachability watcher("10.91.0.9");
    auto waiter = std::make_shared<Waiter>();
    watcher.setDelegate(waiter);
    // The flag lines and the log would only slow the loop down.
    setLogSinkForTesting([](const QString&) {});
    std::fflush(stdout);
    const int savedOut = ::dup(1);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(devNull, 1);
    ::close(devNull);
    struct Restore {
        int fd;
        ~Restore()
        {
            std::fflush(stdout);
            ::dup2(fd, 1);
            ::close(fd);
            setLogSinkForTesting(nullptr);
        }
    } restore{savedOut};
    watcher.updateStatus();

    bool add = true;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!changeDefaultRoute(add, en0)) {
            state.SkipWithError("route change refused");
            return;
        }
        QTimer::singleShot(5000, &waiter->loop, [&] { waiter->loop.quit(); });
        waiter->loop.exec();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        add = !add;
    }

    // Idle: two seconds of the event loop with the watcher subscribed.
    const double before = cpuSeconds();
    QElapsedTimer idle;
    idle.start();
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    state.counters["idle_cpu_percent"] = 100.0 * (cpuSeconds() - before) / (double(idle.nsecsElapsed()) / 1e9);
}
BENCHMARK(BM_RouteChangeToDelegateCall)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quovan

QUOVAN_BENCHMARK_MAIN()
