#include "platform/net/IcmpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace quovan {

namespace {

constexpr int kReceiveBuffer = 2048;

int makeSocket(IcmpSocket::Kind kind)
{
    const int type = kind == IcmpSocket::Kind::Datagram ? SOCK_DGRAM : SOCK_RAW;
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return -1;
    if (kind == IcmpSocket::Kind::Datagram) {
        // Time exceeded and unreachable reach this kind only through the error queue.
        const int on = 1;
        if (::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on) != 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return -1;
        }
    } else {
        // A raw socket sees every ICMP message of the host: let only the
        // answer types through (an optimisation; the parser checks anyway).
        icmp_filter filter{};
        filter.data = ~((1u << ICMP_ECHOREPLY) | (1u << ICMP_DEST_UNREACH) | (1u << ICMP_TIME_EXCEEDED));
        ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    }
    return fd;
}

qint64 monotonicMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

std::unique_ptr<IcmpSocket> IcmpSocket::open()
{
    if (auto socket = open(Kind::Datagram))
        return socket;
    return open(Kind::Raw);
}

std::unique_ptr<IcmpSocket> IcmpSocket::open(Kind kind)
{
    const int fd = makeSocket(kind);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<IcmpSocket>(new IcmpSocket(fd, kind));
}

IcmpSocket::IcmpSocket(int fd, Kind kind) : fd_(fd), kind_(kind) {}

IcmpSocket::~IcmpSocket()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool IcmpSocket::setTimeouts(int seconds)
{
    timeval tv{seconds, 0};
    return ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0
        && ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0;
}

bool IcmpSocket::setTtl(int ttl)
{
    return ::setsockopt(fd_, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl) == 0;
}

long IcmpSocket::sendTo(const QByteArray& icmp, quint32 addr)
{
    if (icmp.size() >= 6) {
        std::memcpy(&sentIdBytes_, icmp.constData() + 4, 2);
        sentAny_ = true;
    }
    if (kind_ == Kind::Datagram) {
        // An ICMP error for an earlier probe leaves a pending socket error
        // that would fail this send; it is read from the error queue anyway.
        int pending = 0;
        socklen_t length = sizeof pending;
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &pending, &length);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = 0;
    to.sin_addr.s_addr = addr;
    const long sent = ::sendto(fd_, icmp.constData(), size_t(icmp.size()), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent >= 0 && kind_ == Kind::Datagram && portBytes_ == 0) {
        sockaddr_in self{};
        socklen_t length = sizeof self;
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&self), &length) == 0)
            portBytes_ = self.sin_port; // the kernel's identifier, as it lies on the wire
    }
    return sent;
}

bool IcmpSocket::waitReadable(int timeoutMs)
{
    const qint64 deadline = timeoutMs < 0 ? -1 : monotonicMs() + timeoutMs;
    for (;;) {
        pollfd entry{fd_, POLLIN, 0};
        int wait = -1;
        if (deadline >= 0)
            wait = int(qMax<qint64>(0, deadline - monotonicMs()));
        const int ready = ::poll(&entry, 1, wait);
        if (ready > 0)
            return (entry.revents & (POLLIN | POLLERR)) != 0;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

bool IcmpSocket::writableNow()
{
    for (;;) {
        pollfd entry{fd_, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, 0);
        if (ready > 0)
            return (entry.revents & POLLOUT) != 0;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

void IcmpSocket::restoreIdentifier(IcmpAnswer& answer) const
{
    if (kind_ != Kind::Datagram || !sentAny_ || answer.echo.size() < 6 || answer.identifierBytes() != portBytes_)
        return;
    std::memcpy(answer.echo.data() + 4, &sentIdBytes_, 2);
}

IcmpSocket::Received IcmpSocket::receive(IcmpAnswer* answer)
{
    char data[kReceiveBuffer];
    sockaddr_in from{};
    iovec io{data, sizeof data};
    alignas(cmsghdr) char control[512];
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &io;
    message.msg_iovlen = 1;

    if (kind_ == Kind::Datagram) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const long got = ::recvmsg(fd_, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
        if (got >= 0) {
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR)
                    continue;
                const auto* error = reinterpret_cast<const sock_extended_err*>(CMSG_DATA(c));
                if (error->ee_origin != SO_EE_ORIGIN_ICMP)
                    continue;
                sockaddr_in offender{};
                std::memcpy(&offender, SO_EE_OFFENDER(error), sizeof offender);
                auto parsed = parseIcmpErrorQueueEntry(error->ee_type, error->ee_code, offender.sin_addr.s_addr,
                                                       QByteArray(data, int(got)));
                if (!parsed)
                    return Received::Dropped;
                restoreIdentifier(*parsed);
                *answer = *parsed;
                return Received::Answer;
            }
            return Received::Dropped;
        }
        message.msg_control = nullptr;
        message.msg_controllen = 0;
        message.msg_namelen = sizeof from;
    }

    const long got = ::recvmsg(fd_, &message, MSG_DONTWAIT);
    if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return Received::Nothing;
        return Received::Dropped; // a pending error, or an interrupted read: try again
    }
    const QByteArray bytes(data, int(got));
    const quint32 sender = from.sin_addr.s_addr;
    auto parsed = kind_ == Kind::Datagram ? parseDatagramIcmpMessage(bytes, sender)
                                          : parseRawIcmpDatagram(bytes, sender);
    if (!parsed)
        return Received::Dropped;
    restoreIdentifier(*parsed);
    *answer = *parsed;
    return Received::Answer;
}

} // namespace quovan
