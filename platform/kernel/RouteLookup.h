#pragma once
// The kernel's route to one address (a route lookup: no packet is sent) and
// the state of an interface, as rtnetlink and the interface flags give them.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

struct nlmsghdr;

namespace quovan {

struct RouteAnswer {
    unsigned type = 0;            // RTN_UNICAST, RTN_LOCAL, RTN_UNREACHABLE...
    unsigned outputInterface = 0; // 0 when the route names none
    bool viaGateway = false;      // false: the address is on a directly attached network
};

// nullopt when the kernel has no route (or could not be asked).
std::optional<RouteAnswer> lookUpRoute(int family, const void* address, size_t addressLength);

// One message of the kernel's answer to a route lookup: an RTM_NEWROUTE sets
// *found, other types are passed over. False when malformed.
bool takeRouteMessage(const nlmsghdr& header, const uint8_t* payload, size_t length, std::optional<RouteAnswer>& found);

// The role name ("en0", "pdp_ip0", or the interface's own name) of the
// interface with that index when it is up and has a carrier; empty otherwise.
QString runningInterfaceRole(unsigned index);

} // namespace quovan
