// libFuzzer target for the property-list reader (every data file, the
// service-type file and the bundled site list): the input is taken as a
// file's bytes. What reads must write, and what it writes must read back to
// the same text.
#include "platform/foundation/Plist.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quovan;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QVariant> read = plistFromXml(bytes);
    if (!read)
        return 0;
    const std::optional<QByteArray> written = plistToXml(*read);
    if (!written)
        __builtin_trap(); // a value the reader made that the writer refuses
    const std::optional<QVariant> again = plistFromXml(*written);
    if (!again)
        __builtin_trap(); // our own text does not read back
    const std::optional<QByteArray> rewritten = plistToXml(*again);
    if (!rewritten || *rewritten != *written)
        __builtin_trap(); // a second round changed the file
    return 0;
}
