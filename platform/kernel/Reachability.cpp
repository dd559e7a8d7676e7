#include "platform/kernel/Reachability.h"

#include "platform/kernel/InterfaceRoles.h"
#include "platform/kernel/Netlink.h"

#include <QStringList>
#include <cstring>
#include <mutex>

#include <arpa/inet.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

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
    std::vector<uint8_t> request(NLMSG_SPACE(sizeof(rtmsg)) + RTA_SPACE(addressLength), 0);
    auto* header = reinterpret_cast<nlmsghdr*>(request.data());
    header->nlmsg_len = static_cast<uint32_t>(request.size());
    header->nlmsg_type = RTM_GETROUTE;
    header->nlmsg_flags = NLM_F_REQUEST;
    auto* route = reinterpret_cast<rtmsg*>(NLMSG_DATA(header));
    route->rtm_family = static_cast<unsigned char>(family);
    route->rtm_dst_len = static_cast<unsigned char>(addressLength * 8);
    auto* destination = reinterpret_cast<rtattr*>(request.data() + NLMSG_SPACE(sizeof(rtmsg)));
    destination->rta_type = RTA_DST;
    destination->rta_len = static_cast<unsigned short>(RTA_LENGTH(addressLength));
    std::memcpy(RTA_DATA(destination), address, addressLength);

    unsigned outputInterface = 0;
    const auto result = netlinkExchange(request, false, [&](const nlmsghdr& h, const uint8_t* payload, size_t length) {
        if (h.nlmsg_type != RTM_NEWROUTE)
            return true;
        if (length < NLMSG_ALIGN(sizeof(rtmsg)))
            return false;
        rtmsg answer;
        std::memcpy(&answer, payload, sizeof answer);
        if (answer.rtm_type != RTN_UNICAST)
            return true; // unreachable, blackhole, prohibit: no way out
        return walkRouteAttributes(payload + NLMSG_ALIGN(sizeof(rtmsg)), length - NLMSG_ALIGN(sizeof(rtmsg)),
                                   [&](unsigned type, const uint8_t* data, size_t size) {
                                       if (type == RTA_OIF && size >= sizeof(quint32))
                                           std::memcpy(&outputInterface, data, sizeof(quint32));
                                   });
    });
    return result == NetlinkExchange::Ok ? outputInterface : 0;
}

// Up and with a carrier: a route over a link without one leads nowhere.
bool interfaceRunning(const char* name)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::memcpy(request.ifr_name, name, std::min(std::strlen(name), size_t(IFNAMSIZ - 1)));
    const bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    ::close(fd);
    return ok && (request.ifr_flags & IFF_UP) && (request.ifr_flags & IFF_RUNNING);
}

int classify(unsigned outputInterface)
{
    char name[IF_NAMESIZE] = {};
    if (outputInterface == 0 || !::if_indextoname(outputInterface, name) || !interfaceRunning(name))
        return NotReachable;
    QStringList hostNames;
    int position = -1;
    if (struct if_nameindex* all = ::if_nameindex()) {
        for (struct if_nameindex* entry = all; entry->if_index != 0 && entry->if_name; ++entry) {
            if (entry->if_index == outputInterface)
                position = static_cast<int>(hostNames.size());
            hostNames.append(QString::fromLatin1(entry->if_name));
        }
        ::if_freenameindex(all);
    }
    if (position < 0)
        return NotReachable; // gone meanwhile
    const QString role = mapInterfaceNames(hostNames)[position];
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
