// libFuzzer target for the line a failed send command leaves on standard error:
// the input is taken as the command's whole standard error. Built by
// bench/fuzz.sh; its seeds are replayed under ctest.
#include "platform/services/MailComposer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quovan;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString line = MailComposer::firstErrorLine(bytes);
    // One line, bounded, no control characters, and the same however much follows the bound.
    if (line.size() > 200 || line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
        __builtin_trap();
    for (QChar c : line)
        if (c.category() == QChar::Other_Control)
            __builtin_trap();
    if (MailComposer::firstErrorLine(bytes + QByteArray(64, 'x')) != line && bytes.size() >= MailComposer::maxErrorBytes)
        __builtin_trap();
    return 0;
}
