// libFuzzer target for the boot-time parser: the input is taken as the text
// of /proc/stat. A boot time read is never negative.
#include "platform/kernel/BootTime.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quovan;
    const auto boot = parseProcStatBootTime(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (boot && *boot < 0)
        __builtin_trap();
    return 0;
}
