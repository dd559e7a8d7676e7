#include "platform/kernel/NeighbourDump.h"

#include <cstring>

#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

namespace quovan {

namespace {

constexpr int kHardwareLength = 6;

bool takeNeighbour(const nlmsghdr& header, const uint8_t* payload, size_t length, quint32 address,
                   std::optional<QByteArray>* found)
{
    if (header.nlmsg_type != RTM_NEWNEIGH)
        return true;
    NeighbourEntry entry;
    switch (parseNeighbourMessage(payload, length, &entry)) {
    case NeighbourParse::Malformed:
        return false;
    case NeighbourParse::Skipped:
        return true;
    case NeighbourParse::Entry:
        break;
    }
    if (!found->has_value() && entry.address == address && entry.linkAddress.size() >= kHardwareLength)
        *found = entry.linkAddress.left(kHardwareLength);
    return true;
}

} // namespace

std::vector<uint8_t> neighbourDumpRequest()
{
    std::vector<uint8_t> request(NLMSG_SPACE(sizeof(ndmsg)), 0);
    auto* header = reinterpret_cast<nlmsghdr*>(request.data());
    header->nlmsg_len = static_cast<uint32_t>(request.size());
    header->nlmsg_type = RTM_GETNEIGH;
    header->nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    auto* neighbour = reinterpret_cast<ndmsg*>(NLMSG_DATA(header));
    neighbour->ndm_family = AF_INET;
    return request;
}

NeighbourParse parseNeighbourMessage(const uint8_t* payload, size_t length, NeighbourEntry* entry)
{
    if (length < NLMSG_ALIGN(sizeof(ndmsg)))
        return NeighbourParse::Malformed;
    ndmsg message;
    std::memcpy(&message, payload, sizeof message);
    bool haveAddress = false;
    NeighbourEntry parsed;
    const bool wellFormed = walkRouteAttributes(
        payload + NLMSG_ALIGN(sizeof(ndmsg)), length - NLMSG_ALIGN(sizeof(ndmsg)),
        [&](unsigned type, const uint8_t* data, size_t size) {
            if (type == NDA_DST && size == sizeof(quint32)) {
                std::memcpy(&parsed.address, data, sizeof(quint32));
                haveAddress = true;
            } else if (type == NDA_LLADDR) {
                parsed.linkAddress = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
            }
        });
    if (!wellFormed)
        return NeighbourParse::Malformed;
    if (message.ndm_family != AF_INET || !haveAddress || parsed.linkAddress.isEmpty())
        return NeighbourParse::Skipped;
    *entry = parsed;
    return NeighbourParse::Entry;
}

NetlinkWalk findInNeighbourDump(const uint8_t* data, size_t length, uint32_t seq, quint32 address,
                                std::optional<QByteArray>* found)
{
    return walkNetlinkMessages(data, length, seq, true, [&](const nlmsghdr& h, const uint8_t* p, size_t n) {
        return takeNeighbour(h, p, n, address, found);
    });
}

std::optional<QByteArray> neighbourHardwareAddress(quint32 address)
{
    std::vector<uint8_t> request = neighbourDumpRequest();
    std::optional<QByteArray> found;
    const NetlinkExchange result = netlinkExchange(
        request, true,
        [&](const nlmsghdr& h, const uint8_t* p, size_t n) { return takeNeighbour(h, p, n, address, &found); },
        [&] { found.reset(); });
    if (result != NetlinkExchange::Ok)
        return std::nullopt;
    return found;
}

} // namespace quovan
