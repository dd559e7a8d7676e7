#pragma once
// Helpers for ping and trace tests.
#include "platform/net/IcmpSocket.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace quovan {

// Runs the main event loop until done() holds or timeoutMs passed; true when done.
bool spinUntil(const std::function<bool()>& done, int timeoutMs);

// Removes CAP_NET_RAW from the calling thread's effective capabilities for
// the guard's lifetime (threads started meanwhile inherit that); it stays
// permitted, so it comes back afterwards. Without it, and with the group
// outside net.ipv4.ping_group_range, no ICMP socket can be made.
class WithoutNetRaw {
public:
    WithoutNetRaw();
    ~WithoutNetRaw();
    WithoutNetRaw(const WithoutNetRaw&) = delete;
    WithoutNetRaw& operator=(const WithoutNetRaw&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

// Both socket kinds as a test parameter, named "Datagram" and "Raw".
inline auto icmpSocketKinds() { return ::testing::Values(IcmpSocket::Kind::Datagram, IcmpSocket::Kind::Raw); }
inline std::string icmpSocketKindName(const ::testing::TestParamInfo<IcmpSocket::Kind>& info)
{
    return info.param == IcmpSocket::Kind::Datagram ? "Datagram" : "Raw";
}

} // namespace quovan
