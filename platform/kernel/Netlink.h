#pragma once
// rtnetlink plumbing shared by the counter source and the route lookup: a
// bounds-checked walk over received bytes (pure, testable with crafted
// buffers) and one request/answer exchange with the kernel.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct nlmsghdr;

namespace quovan {

enum class NetlinkWalk {
    More,   // every message was taken; the answer goes on in the next datagram
    Done,   // the answer is complete (NLMSG_DONE, or the single reply)
    Failed, // the kernel answered an error, or the bytes were malformed
};

// One message of the answer: its header and payload (bytes after the header,
// bounded by the message's own length). Returning false marks it malformed.
using NetlinkMessageHandler = std::function<bool(const nlmsghdr& header, const uint8_t* payload, size_t length)>;

// Walks the messages of one datagram of the answer to request seq. Messages of
// another sequence number are skipped. A message whose length runs past the
// datagram, or is shorter than its header, fails the walk; so does NLMSG_ERROR
// with a non-zero code (*kernelError gets the negative errno). multipart false:
// the first message of the answer completes it.
NetlinkWalk walkNetlinkMessages(const uint8_t* data, size_t length, uint32_t seq, bool multipart,
                                const NetlinkMessageHandler& onMessage, int* kernelError = nullptr);

// Walks the routing attributes in data[0, length). Calls onAttribute(type
// without flag bits, payload, payload length); false when an attribute's
// length is short or runs past the end (attributes before it were seen).
bool walkRouteAttributes(const uint8_t* data, size_t length,
                         const std::function<void(unsigned type, const uint8_t* payload, size_t length)>& onAttribute);

enum class NetlinkExchange {
    Ok,
    QueryFailed, // socket, send or receive failed, timed out, or a malformed/error answer
    NoMemory,    // no buffer for the answer
};

// Sends request (a complete netlink message; its sequence number is set here)
// on a new NETLINK_ROUTE socket and walks the answer with onMessage. The
// receive buffer grows to fit the largest datagram (the exchange is redone
// when one did not fit), and a dump interrupted by a change is redone; both a
// bounded number of times. onRestart is called before each retry so the
// caller can drop what it collected.
NetlinkExchange netlinkExchange(std::vector<uint8_t>& request, bool multipart, const NetlinkMessageHandler& onMessage,
                                const std::function<void()>& onRestart = {}, int* kernelError = nullptr);

} // namespace quovan
