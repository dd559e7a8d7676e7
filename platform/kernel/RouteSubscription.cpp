#include "platform/kernel/RouteSubscription.h"

#include <cerrno>
#include <cstdint>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quovan {

RouteSubscription::RouteSubscription(int receiveBuffer)
{
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0)
        return;
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_IFADDR | RTMGRP_IPV6_ROUTE;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

RouteSubscription::~RouteSubscription()
{
    if (fd_ >= 0)
        ::close(fd_);
}

RouteSubscription::Drained RouteSubscription::drain()
{
    if (fd_ < 0)
        return Drained::Nothing;
    Drained result = Drained::Nothing;
    // The content does not matter; a bounded number of reads keeps one busy
    // moment from holding the event loop.
    alignas(nlmsghdr) uint8_t buffer[16384];
    for (int reads = 0; reads < 256; ++reads) {
        sockaddr_nl from{};
        socklen_t length = sizeof from;
        const ssize_t got = ::recvfrom(fd_, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                                       &length);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno == ENOBUFS) {
                result = Drained::Overrun;
                continue;
            }
            break; // EAGAIN: all read
        }
        if (from.nl_pid != 0)
            continue; // not from the kernel
        if (result == Drained::Nothing)
            result = Drained::Changed;
    }
    return result;
}

} // namespace quovan
