#include "platform/kernel/LinkDump.h"

#include <cstring>

#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>

namespace quovan {

std::vector<uint8_t> linkDumpRequest()
{
    struct {
        nlmsghdr header;
        ifinfomsg info;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.info.ifi_family = AF_UNSPEC;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&request);
    return {bytes, bytes + sizeof request};
}

namespace {

// The leading counters both statistics blocks share, up to collisions.
template <typename Stats>
bool takeStats(const uint8_t* payload, size_t length, LinkCounters& link)
{
    if (length < offsetof(Stats, collisions) + sizeof(Stats::collisions))
        return false;
    Stats stats{};
    std::memcpy(&stats, payload, std::min(length, sizeof stats));
    link.rxPackets = stats.rx_packets;
    link.txPackets = stats.tx_packets;
    link.rxBytes = stats.rx_bytes;
    link.txBytes = stats.tx_bytes;
    link.rxErrors = stats.rx_errors;
    link.txErrors = stats.tx_errors;
    link.txDropped = stats.tx_dropped;
    link.collisions = stats.collisions;
    return true;
}

} // namespace

bool parseLinkMessage(const uint8_t* payload, size_t length, LinkCounters& link)
{
    if (length < NLMSG_ALIGN(sizeof(ifinfomsg)))
        return false;
    ifinfomsg info;
    std::memcpy(&info, payload, sizeof info);
    link = LinkCounters{};
    link.up = (info.ifi_flags & IFF_UP) != 0;

    bool good = true;
    bool have64 = false;
    bool haveName = false;
    const uint8_t* stats32 = nullptr;
    size_t stats32Length = 0;
    const bool framed = walkRouteAttributes(
        payload + NLMSG_ALIGN(sizeof(ifinfomsg)), length - NLMSG_ALIGN(sizeof(ifinfomsg)),
        [&](unsigned type, const uint8_t* data, size_t size) {
            switch (type) {
            case IFLA_IFNAME: {
                size_t n = 0;
                while (n < size && n < IFNAMSIZ - 1 && data[n] != 0)
                    ++n;
                link.name = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(n));
                haveName = n > 0;
                break;
            }
            case IFLA_MTU:
                if (size < sizeof(quint32))
                    good = false;
                else
                    std::memcpy(&link.mtu, data, sizeof(quint32));
                break;
            case IFLA_STATS64:
                if (takeStats<rtnl_link_stats64>(data, size, link))
                    have64 = true;
                else
                    good = false;
                break;
            case IFLA_STATS:
                stats32 = data;
                stats32Length = size;
                break;
            default:
                break;
            }
        });
    if (!framed || !good || !haveName)
        return false;
    // Kernels without 64-bit statistics still give the 32-bit block.
    if (!have64 && stats32 && !takeStats<rtnl_link_stats>(stats32, stats32Length, link))
        return false;
    return true;
}

bool appendLinkMessage(const nlmsghdr& header, const uint8_t* payload, size_t length, std::vector<LinkCounters>& links)
{
    if (header.nlmsg_type != RTM_NEWLINK)
        return true;
    LinkCounters link;
    if (!parseLinkMessage(payload, length, link))
        return false;
    links.push_back(std::move(link));
    return true;
}

NetlinkWalk parseLinkDump(const uint8_t* data, size_t length, uint32_t seq, std::vector<LinkCounters>& links,
                          int* kernelError)
{
    return walkNetlinkMessages(
        data, length, seq, true,
        [&links](const nlmsghdr& header, const uint8_t* payload, size_t size) {
            return appendLinkMessage(header, payload, size, links);
        },
        kernelError);
}

} // namespace quovan
