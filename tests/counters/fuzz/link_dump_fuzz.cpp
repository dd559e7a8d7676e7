// libFuzzer target for the rtnetlink link dump: the input is taken as one
// datagram of the kernel's answer and as one RTM_NEWLINK payload. Every
// interface taken has its name.
#include "platform/kernel/LinkDump.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quovan;
    // A copy of its own length, aligned as a receive buffer is, so that reads
    // past the input show.
    std::vector<uint32_t> aligned((size + 3) / 4);
    if (size)
        std::memcpy(aligned.data(), data, size);
    const auto* bytes = reinterpret_cast<const uint8_t*>(aligned.data());
    std::vector<LinkCounters> links;
    int kernelError = 0;
    parseLinkDump(bytes, size, 1, links, &kernelError);
    for (const LinkCounters& link : links)
        if (link.name.isEmpty())
            __builtin_trap();
    LinkCounters one;
    if (parseLinkMessage(bytes, size, one) && one.name.isEmpty())
        __builtin_trap();
    return 0;
}
