// libFuzzer target for the route lookup's answer: the input is taken as one
// datagram from the kernel, walked as the lookup walks it.
#include "platform/kernel/Netlink.h"
#include "platform/kernel/RouteLookup.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quovan;
    std::vector<uint32_t> aligned((size + 3) / 4);
    if (size)
        std::memcpy(aligned.data(), data, size);
    std::optional<RouteAnswer> found;
    int kernelError = 0;
    walkNetlinkMessages(
        reinterpret_cast<const uint8_t*>(aligned.data()), size, 1, false,
        [&](const nlmsghdr& header, const uint8_t* payload, size_t length) {
            return takeRouteMessage(header, payload, length, found);
        },
        &kernelError);
    return 0;
}
