#include "speedtest/engine/NdtFrame.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quovan {

QByteArray ndtBuildMessage(uint8_t type, const void* payload, size_t length)
{
    if (length > 0xFFFF)
        return {};
    QByteArray message;
    message.reserve(int(NdtHeaderSize + length));
    message.append(char(type));
    message.append(char((length >> 8) & 0xFF));
    message.append(char(length & 0xFF));
    if (length)
        message.append(static_cast<const char*>(payload), qsizetype(length));
    return message;
}

NdtHeader ndtParseHeader(const unsigned char* bytes)
{
    NdtHeader header;
    header.type = bytes[0];
    header.length = uint16_t((bytes[1] << 8) | bytes[2]);
    return header;
}

NdtFrameStatus ndtParseFrame(const unsigned char* data, size_t size, size_t maxPayload,
                             NdtFrame* frame, size_t* consumed)
{
    if (size < NdtHeaderSize)
        return NdtFrameStatus::NeedMore;
    const NdtHeader header = ndtParseHeader(data);
    if (header.length > maxPayload)
        return NdtFrameStatus::TooLong;
    if (size - NdtHeaderSize < header.length)
        return NdtFrameStatus::NeedMore;
    frame->header = header;
    frame->payload = data + NdtHeaderSize;
    *consumed = NdtHeaderSize + header.length;
    return NdtFrameStatus::Complete;
}

int ndtDecodeInt(const char* text, size_t length, int* value)
{
    constexpr int bad = 12;
    if (length == 0)
        return bad;
    const std::string digits(text, length); // NUL-terminated copy
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(digits.c_str(), &end, 10);
    // The number must fill the whole payload (an embedded NUL is not its end).
    if (end == digits.c_str() || end != digits.c_str() + length || errno == ERANGE)
        return bad;
    // The extremes were the parser's overflow results on the original 32-bit
    // platform and stay refused with everything beyond them.
    if (parsed >= INT_MAX || parsed <= INT_MIN)
        return bad;
    *value = int(parsed);
    return 0;
}

std::vector<int> ndtScanTestList(const char* text, size_t length)
{
    std::vector<int> tests;
    const size_t limit = length < NdtTestListScanLength ? length : NdtTestListScanLength;
    for (size_t i = 0; i < limit && text[i] != '\0'; ++i) {
        if (text[i] == '4')
            tests.push_back(4);
        else if (text[i] == '2')
            tests.push_back(2);
    }
    return tests;
}

QByteArray ndtKbpsText(float bytesPerSecond)
{
    const float kbps = bytesPerSecond * 8.0f / 1000.0f;
    // "%0.0f" prints no radix character, so the locale cannot change it.
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%0.0f", double(kbps));
    return QByteArray(text, n > 0 && size_t(n) < sizeof text ? n : 0);
}

void ndtFillUploadBlock(unsigned char* block, size_t size)
{
    size_t i = 0;
    for (unsigned k = 0; i < size; ++k) {
        const unsigned low = k & 0x7F;
        if (low >= 0x20 && low <= 0x7E)
            block[i++] = static_cast<unsigned char>(k % 127);
    }
}

QByteArray ndtWaitingPayload(int tests)
{
    const unsigned value = unsigned(tests | 0x10);
    QByteArray payload;
    payload.append(char(value & 0xFF));
    payload.append(char((value >> 8) & 0xFF));
    payload.append(char((value >> 16) & 0xFF));
    return payload;
}

} // namespace quovan
