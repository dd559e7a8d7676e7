#include "platform/kernel/Reachability.h"

#include "platform/kernel/RouteLookup.h"

#include <mutex>

#include <arpa/inet.h>
#include <linux/rtnetlink.h>

namespace quovan {

namespace {

std::mutex g_lock;
std::function<int()> g_override;

// Any global address serves: only the kernel's choice of route is asked, so
// documentation addresses (never a real host) are used.
constexpr const char* kProbe4 = "192.0.2.1";
constexpr const char* kProbe6 = "2001:db8::1";

// The output interface of the kernel's unicast route to address; 0 for none.
unsigned routeOutputInterface(int family, const void* address, size_t addressLength)
{
    const std::optional<RouteAnswer> route = lookUpRoute(family, address, addressLength);
    if (!route || route->type != RTN_UNICAST)
        return 0; // unreachable, blackhole, prohibit: no way out
    return route->outputInterface;
}

int classify(unsigned outputInterface)
{
    const QString role = runningInterfaceRole(outputInterface);
    if (role.compare(QLatin1String("en0"), Qt::CaseInsensitive) == 0)
        return ReachableViaWiFi;
    if (role.compare(QLatin1String("pdp_ip0"), Qt::CaseInsensitive) == 0)
        return ReachableViaWWAN;
    return NotReachable;
}

int kernelStatus()
{
    in_addr v4{};
    ::inet_pton(AF_INET, kProbe4, &v4);
    unsigned outputInterface = routeOutputInterface(AF_INET, &v4, sizeof v4);
    if (outputInterface == 0) {
        in6_addr v6{};
        ::inet_pton(AF_INET6, kProbe6, &v6);
        outputInterface = routeOutputInterface(AF_INET6, &v6, sizeof v6);
    }
    return classify(outputInterface);
}

} // namespace

int internetReachabilityStatus()
{
    std::function<int()> status;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        status = g_override;
    }
    return status ? status() : kernelStatus();
}

void setInternetReachabilityStatusForTesting(std::function<int()> status)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_override = std::move(status);
}

} // namespace quovan
