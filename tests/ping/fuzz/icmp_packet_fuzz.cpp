// libFuzzer target for the ICMP parsers: the input is taken as a raw
// socket's IPv4 datagram, as a datagram socket's ICMP message and as an
// error-queue entry (its first two bytes the type and code). An answer always
// carries the 8 header bytes of the echo it concerns.
#include "platform/net/IcmpPacket.h"

#include <cstddef>
#include <cstdint>

namespace {

void check(const std::optional<quovan::IcmpAnswer>& answer)
{
    if (!answer)
        return;
    if (answer->echo.size() < 8)
        __builtin_trap();
    answer->identifierBytes();
    answer->sequenceBytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quovan;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    check(parseRawIcmpDatagram(bytes, 0x0100007f));
    check(parseDatagramIcmpMessage(bytes, 0x0100007f));
    if (size >= 2)
        check(parseIcmpErrorQueueEntry(data[0], data[1], 0x0100007f, bytes.mid(2)));
    internetChecksum(data, size);
    return 0;
}
