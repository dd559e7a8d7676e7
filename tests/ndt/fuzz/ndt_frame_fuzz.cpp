// libFuzzer target for the NDT framing helpers: the input is taken as a run of
// control messages from a server. Built by bench/fuzz.sh; its seeds are
// replayed under ctest.
#include "speedtest/engine/NdtFrame.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quovan;
    size_t at = 0;
    while (at < size) {
        NdtFrame frame;
        size_t consumed = 0;
        const NdtFrameStatus status = ndtParseFrame(data + at, size - at, NdtMaxPayload, &frame, &consumed);
        if (status != NdtFrameStatus::Complete)
            break;
        const char* text = reinterpret_cast<const char*>(frame.payload);
        int value = 0;
        ndtDecodeInt(text, frame.header.length, &value);
        ndtScanTestList(text, frame.header.length);
        at += consumed;
    }
    // The builder must take back what the parser gave.
    if (size >= NdtHeaderSize) {
        const QByteArray rebuilt = ndtBuildMessage(data[0], data + NdtHeaderSize, size - NdtHeaderSize);
        if (size - NdtHeaderSize <= 0xFFFF && size_t(rebuilt.size()) != size)
            __builtin_trap();
    }
    return 0;
}
