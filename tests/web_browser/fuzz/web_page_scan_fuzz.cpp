// libFuzzer target for the pass over a page's markup: the input is taken as a
// page's bytes, whole and under small limits. Built by bench/fuzz.sh; its seeds
// are replayed under ctest.
#include "platform/ui/WebPageScan.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace {
void check(const QString& page, const quovan::WebPageLimits& limits)
{
    const quovan::WebPageShape shape = quovan::scanWebPage(page, limits);
    const bool within = shape.depth <= limits.depth && shape.tableDepth <= limits.tableDepth &&
                        shape.weight <= limits.weight && shape.images <= limits.images && shape.textChars <= limits.textChars;
    // It stops just past a limit, and says so.
    if (within != shape.withinLimits || shape.depth > limits.depth + 1 || shape.tableDepth > shape.depth ||
        shape.images > shape.elements || shape.elements > page.size())
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    check(page, quovan::WebPageLimits());
    quovan::WebPageLimits tight;
    tight.depth = 4;
    tight.tableDepth = 1;
    tight.weight = 12;
    tight.images = 2;
    tight.textChars = 16;
    check(page, tight);
    return 0;
}
