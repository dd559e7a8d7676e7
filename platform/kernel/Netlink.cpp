#include "platform/kernel/Netlink.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quovan {

NetlinkWalk walkNetlinkMessages(const uint8_t* data, size_t length, uint32_t seq, bool multipart,
                                const NetlinkMessageHandler& onMessage, int* kernelError)
{
    size_t pos = 0;
    while (pos < length) {
        const size_t remaining = length - pos;
        if (remaining < sizeof(nlmsghdr))
            return NetlinkWalk::Failed;
        nlmsghdr header;
        std::memcpy(&header, data + pos, sizeof header);
        if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > remaining)
            return NetlinkWalk::Failed;
        const uint8_t* payload = data + pos + sizeof(nlmsghdr);
        const size_t payloadLength = header.nlmsg_len - sizeof(nlmsghdr);
        if (header.nlmsg_seq == seq) {
            switch (header.nlmsg_type) {
            case NLMSG_DONE:
                return NetlinkWalk::Done;
            case NLMSG_NOOP:
                break;
            case NLMSG_OVERRUN:
                return NetlinkWalk::Failed;
            case NLMSG_ERROR: {
                int code = 0;
                if (payloadLength < sizeof code)
                    return NetlinkWalk::Failed;
                std::memcpy(&code, payload, sizeof code);
                if (code != 0) {
                    if (kernelError)
                        *kernelError = code;
                    return NetlinkWalk::Failed;
                }
                if (!multipart)
                    return NetlinkWalk::Done; // a plain acknowledgement
                break;
            }
            default:
                if (!onMessage(header, payload, payloadLength))
                    return NetlinkWalk::Failed;
                if (!multipart)
                    return NetlinkWalk::Done;
            }
        }
        // The last message of a datagram may come without its padding.
        pos += std::min<size_t>(NLMSG_ALIGN(header.nlmsg_len), remaining);
    }
    return NetlinkWalk::More;
}

bool walkRouteAttributes(const uint8_t* data, size_t length,
                         const std::function<void(unsigned, const uint8_t*, size_t)>& onAttribute)
{
    size_t pos = 0;
    while (length - pos >= sizeof(rtattr)) {
        rtattr attribute;
        std::memcpy(&attribute, data + pos, sizeof attribute);
        if (attribute.rta_len < sizeof(rtattr) || attribute.rta_len > length - pos)
            return false;
        onAttribute(attribute.rta_type & NLA_TYPE_MASK, data + pos + RTA_LENGTH(0), attribute.rta_len - RTA_LENGTH(0));
        pos += std::min<size_t>(RTA_ALIGN(attribute.rta_len), length - pos);
    }
    return pos == length;
}

namespace {

constexpr int kAttempts = 4;
constexpr size_t kInitialBuffer = 32 * 1024; // the kernel fills dump datagrams up to 32 KiB

std::atomic<uint32_t> g_sequence{static_cast<uint32_t>(::time(nullptr))};

class Socket {
public:
    Socket() : fd_(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {}
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

enum class Attempt { Ok, Failed, NoMemory, Retry, Interrupted };

Attempt exchangeOnce(std::vector<uint8_t>& request, bool multipart, const NetlinkMessageHandler& onMessage,
                     std::vector<uint8_t>& buffer, int* kernelError)
{
    Socket socket;
    if (socket.fd() < 0)
        return Attempt::Failed;
    // A kernel that never answers must not freeze the caller.
    timeval timeout{2, 0};
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    if (::bind(socket.fd(), reinterpret_cast<sockaddr*>(&local), sizeof local) < 0)
        return Attempt::Failed;

    const uint32_t seq = ++g_sequence;
    nlmsghdr header;
    std::memcpy(&header, request.data(), sizeof header);
    header.nlmsg_seq = seq;
    std::memcpy(request.data(), &header, sizeof header);

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    ssize_t sent;
    do {
        sent = ::sendto(socket.fd(), request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&kernel),
                        sizeof kernel);
    } while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(request.size()))
        return Attempt::Failed;

    bool interrupted = false;
    const NetlinkMessageHandler watch = [&](const nlmsghdr& h, const uint8_t* payload, size_t length) {
        if (h.nlmsg_flags & NLM_F_DUMP_INTR)
            interrupted = true;
        return onMessage(h, payload, length);
    };
    for (;;) {
        sockaddr_nl from{};
        iovec io{buffer.data(), buffer.size()};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        const ssize_t received = ::recvmsg(socket.fd(), &message, MSG_TRUNC);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            return errno == ENOBUFS ? Attempt::Retry : Attempt::Failed; // ENOBUFS: the socket overran
        }
        if (received == 0)
            return Attempt::Failed;
        if ((message.msg_flags & MSG_TRUNC) || static_cast<size_t>(received) > buffer.size()) {
            // That datagram is lost: grow to fit it and ask again.
            try {
                buffer.resize(static_cast<size_t>(received) + 4096);
            } catch (const std::bad_alloc&) {
                return Attempt::NoMemory;
            }
            return Attempt::Retry;
        }
        if (from.nl_pid != 0)
            continue; // not from the kernel
        switch (walkNetlinkMessages(buffer.data(), static_cast<size_t>(received), seq, multipart, watch, kernelError)) {
        case NetlinkWalk::More:
            continue;
        case NetlinkWalk::Done:
            return interrupted ? Attempt::Interrupted : Attempt::Ok;
        case NetlinkWalk::Failed:
            return Attempt::Failed;
        }
    }
}

} // namespace

NetlinkExchange netlinkExchange(std::vector<uint8_t>& request, bool multipart, const NetlinkMessageHandler& onMessage,
                                const std::function<void()>& onRestart, int* kernelError)
{
    if (request.size() < sizeof(nlmsghdr))
        return NetlinkExchange::QueryFailed;
    thread_local std::vector<uint8_t> buffer;
    try {
        if (buffer.size() < kInitialBuffer)
            buffer.resize(kInitialBuffer);
    } catch (const std::bad_alloc&) {
        return NetlinkExchange::NoMemory;
    }
    Attempt last = Attempt::Failed;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0 && onRestart)
            onRestart();
        last = exchangeOnce(request, multipart, onMessage, buffer, kernelError);
        switch (last) {
        case Attempt::Ok:
            return NetlinkExchange::Ok;
        case Attempt::Failed:
            return NetlinkExchange::QueryFailed;
        case Attempt::NoMemory:
            return NetlinkExchange::NoMemory;
        case Attempt::Retry:
        case Attempt::Interrupted:
            break;
        }
    }
    // Still interrupted after the retries: what the last walk collected is
    // consistent per interface, which is all the callers need.
    return last == Attempt::Interrupted ? NetlinkExchange::Ok : NetlinkExchange::QueryFailed;
}

} // namespace quovan
