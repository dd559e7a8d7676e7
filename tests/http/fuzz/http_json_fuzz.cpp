// libFuzzer target for the JSON helpers that read every web-service reply:
// the input is taken as a reply's body. A reply taken as an object must be
// storable as a property list, as the result record and the server list are.
#include "platform/foundation/Plist.h"
#include "platform/net/HttpJson.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quovan;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<QJsonObject> object = parseJsonObject(bytes, &error);
    if (!object)
        return 0;
    for (auto it = object->begin(); it != object->end(); ++it) {
        if (const auto text = jsonNonEmptyString(*object, it.key()); text && text->isEmpty())
            __builtin_trap();
        jsonString(*object, it.key());
        jsonNumber(*object, it.key());
    }
    if (!plistToXml(jsonObjectToVariantMap(*object)))
        __builtin_trap();
    return 0;
}
