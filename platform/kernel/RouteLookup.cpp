#include "platform/kernel/RouteLookup.h"

#include "platform/kernel/InterfaceRoles.h"
#include "platform/kernel/Netlink.h"

#include <QStringList>
#include <algorithm>
#include <cstring>

#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quovan {

namespace {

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

} // namespace

std::optional<RouteAnswer> lookUpRoute(int family, const void* address, size_t addressLength)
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

    std::optional<RouteAnswer> found;
    const auto result = netlinkExchange(request, false, [&](const nlmsghdr& h, const uint8_t* payload, size_t length) {
        return takeRouteMessage(h, payload, length, found);
    });
    return result == NetlinkExchange::Ok ? found : std::nullopt;
}

bool takeRouteMessage(const nlmsghdr& header, const uint8_t* payload, size_t length, std::optional<RouteAnswer>& found)
{
    if (header.nlmsg_type != RTM_NEWROUTE)
        return true;
    if (length < NLMSG_ALIGN(sizeof(rtmsg)))
        return false;
    rtmsg answer;
    std::memcpy(&answer, payload, sizeof answer);
    RouteAnswer route;
    route.type = answer.rtm_type;
    const bool ok = walkRouteAttributes(payload + NLMSG_ALIGN(sizeof(rtmsg)), length - NLMSG_ALIGN(sizeof(rtmsg)),
                                        [&](unsigned type, const uint8_t* data, size_t size) {
                                            if (type == RTA_OIF && size >= sizeof(quint32))
                                                std::memcpy(&route.outputInterface, data, sizeof(quint32));
                                            else if (type == RTA_GATEWAY || type == RTA_VIA)
                                                route.viaGateway = true;
                                        });
    if (ok)
        found = route;
    return ok;
}

QString runningInterfaceRole(unsigned index)
{
    char name[IF_NAMESIZE] = {};
    if (index == 0 || !::if_indextoname(index, name) || !interfaceRunning(name))
        return QString();
    QStringList hostNames;
    int position = -1;
    if (struct if_nameindex* all = ::if_nameindex()) {
        for (struct if_nameindex* entry = all; entry->if_index != 0 && entry->if_name; ++entry) {
            if (entry->if_index == index)
                position = static_cast<int>(hostNames.size());
            hostNames.append(QString::fromLatin1(entry->if_name));
        }
        ::if_freenameindex(all);
    }
    if (position < 0)
        return QString(); // gone meanwhile
    return mapInterfaceNames(hostNames)[position];
}

} // namespace quovan
