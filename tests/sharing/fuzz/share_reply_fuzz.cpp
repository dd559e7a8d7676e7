// libFuzzer target for the decoding of the sharing service's reply: the
// input is taken as the reply's body. A reply taken as text is exactly its
// bytes. Built by bench/fuzz.sh; its seeds are replayed under ctest.
#include "speedtest/engine/ShareReply.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quovan;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> text = decodeShareReply(bytes);
    // A byte-order mark ahead of the text is no part of it.
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    if (text && text->toUtf8() != body && text->toUtf8() != bytes)
        __builtin_trap();
    return 0;
}
