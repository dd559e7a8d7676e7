#include "platform/kernel/LinkCounters.h"

#include "platform/kernel/InterfaceRoles.h"
#include "platform/kernel/LinkDump.h"

#include <mutex>
#include <new>


namespace quovan {

int NetlinkCounterSource::readLinks(std::vector<LinkCounters>& links)
{
    links.clear();
    std::vector<uint8_t> request;
    try {
        request = linkDumpRequest();
    } catch (const std::bad_alloc&) {
        return CounterNoMemory;
    }
    NetlinkExchange result;
    try {
        result = netlinkExchange(
            request, true,
            [&links](const nlmsghdr& header, const uint8_t* payload, size_t size) {
                return appendLinkMessage(header, payload, size, links);
            },
            [&links] { links.clear(); });
    } catch (const std::bad_alloc&) {
        return CounterNoMemory;
    }
    if (result == NetlinkExchange::NoMemory)
        return CounterNoMemory;
    if (result != NetlinkExchange::Ok)
        return CounterQueryFailed;

    QStringList hostNames;
    hostNames.reserve(static_cast<qsizetype>(links.size()));
    for (const LinkCounters& link : links)
        hostNames.append(link.name);
    const QStringList mapped = mapInterfaceNames(hostNames);
    for (size_t i = 0; i < links.size(); ++i)
        links[i].name = mapped[static_cast<qsizetype>(i)];
    return CounterReadOk;
}

namespace {
std::mutex g_sourceLock;
std::shared_ptr<CounterSource> g_override;
} // namespace

std::shared_ptr<CounterSource> defaultCounterSource()
{
    std::lock_guard<std::mutex> lock(g_sourceLock);
    if (g_override)
        return g_override;
    static const auto netlink = std::make_shared<NetlinkCounterSource>();
    return netlink;
}

void setDefaultCounterSourceForTesting(std::shared_ptr<CounterSource> source)
{
    std::lock_guard<std::mutex> lock(g_sourceLock);
    g_override = std::move(source);
}

} // namespace quovan
