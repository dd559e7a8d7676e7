#pragma once
// Framing of NDT control messages, apart from any socket: one place builds a
// message, one takes received bytes apart. Every function here is pure, so a
// test or a fuzzer can call it directly.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quovan {

enum NdtMessageType : uint8_t {
    NdtCommFailure = 0,
    NdtSrvQueue = 1,
    NdtMsgLogin = 2,
    NdtTestPrepare = 3,
    NdtTestStart = 4,
    NdtTestMsg = 5,
    NdtTestFinalize = 6,
    NdtMsgError = 7,
    NdtMsgResults = 8,
    NdtMsgLogout = 9,
    NdtMsgWaiting = 10,
    NdtMsgExtendedLogin = 11,
};

// Queue values with a meaning of their own; others are queue positions.
enum NdtQueueValue : int {
    NdtQueueGo = 0,
    NdtQueueServerFault = 9977,
    NdtQueueServerBusy = 9988,
    NdtQueueHeartbeat = 9990,
    NdtQueueServerBusy60 = 9999,
};

constexpr size_t NdtHeaderSize = 3;
constexpr size_t NdtMaxPayload = 8224;   // the largest payload the client accepts
constexpr size_t NdtUploadBlockSize = 8192;
constexpr size_t NdtTestListScanLength = 30;
// What servers send right after the login to turn away very old clients.
constexpr char NdtKickoff[] = "123456 654321";
constexpr size_t NdtKickoffSize = sizeof(NdtKickoff) - 1;

struct NdtHeader {
    uint8_t type = 0;
    uint16_t length = 0;
};

// Header and payload as one buffer, so that it can go out in one write.
// Empty when the payload does not fit the 16-bit length.
QByteArray ndtBuildMessage(uint8_t type, const void* payload, size_t length);
inline QByteArray ndtBuildMessage(uint8_t type, const QByteArray& payload)
{
    return ndtBuildMessage(type, payload.constData(), size_t(payload.size()));
}

// The 3 header bytes: type, then the payload length big-endian.
NdtHeader ndtParseHeader(const unsigned char* bytes);

enum class NdtFrameStatus { Complete, NeedMore, TooLong };
struct NdtFrame {
    NdtHeader header;
    const unsigned char* payload = nullptr; // points into the parsed buffer
};
// Looks for one whole message at the start of data; on Complete *consumed is
// its size. A length above maxPayload is TooLong, before its payload arrives.
NdtFrameStatus ndtParseFrame(const unsigned char* data, size_t size, size_t maxPayload,
                             NdtFrame* frame, size_t* consumed);

// A payload's decimal number: 0, or NdtBadNumber (12) when it is empty, has
// anything after the digits, or lies outside the open signed 32-bit range.
int ndtDecodeInt(const char* text, size_t length, int* value);

// The tests a server's list names, in its order: NdtTestDownload for each
// "4", NdtTestUpload for each "2", within the first 30 characters and the
// first NUL; every other character is skipped.
std::vector<int> ndtScanTestList(const char* text, size_t length);

// The client's kilobit-per-second text for a rate in bytes per second.
QByteArray ndtKbpsText(float bytesPerSecond);

// The upload block: printable ASCII from 0x20 on, 0x7E followed by 0x21.
void ndtFillUploadBlock(unsigned char* block, size_t size);

// The 3-byte MSG_WAITING payload answering a heartbeat.
QByteArray ndtWaitingPayload(int tests);

} // namespace quovan
