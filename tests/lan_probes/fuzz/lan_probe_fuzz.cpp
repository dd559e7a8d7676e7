// libFuzzer target for the LAN probes' parsers: the input is taken both as a
// NetBIOS node-status reply and as a datagram of a neighbour-table dump. Built
// by bench/fuzz.sh; its seeds are replayed under ctest.
#include "platform/kernel/NeighbourDump.h"
#include "toolkit/net/NetBiosPacket.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quovan;
    if (size >= 2) {
        const quint16 id = quint16(data[0] << 8 | data[1]);
        if (const auto reply = NetBiosPacket::parseReply(data, size, id)) {
            if (reply->mac.size() != 6 || reply->names.size() > NetBiosPacket::kMaxNames)
                __builtin_trap();
            for (const QByteArray& entry : reply->names)
                if (entry.size() != NetBiosPacket::kEntrySize)
                    __builtin_trap();
        }
    }
    // The dump's sequence number and the address looked for come from the input.
    uint32_t seq = 0;
    quint32 address = 0;
    if (size >= 12) {
        std::memcpy(&seq, data + 8, 4);
        std::memcpy(&address, data + size - 4, 4);
    }
    std::optional<QByteArray> found;
    findInNeighbourDump(data, size, seq, address, &found);
    if (found && found->size() != 6)
        __builtin_trap();
    NeighbourEntry entry;
    parseNeighbourMessage(data, size, &entry);
    return 0;
}
