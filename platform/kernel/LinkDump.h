#pragma once
// The rtnetlink link dump taken apart: pure functions over received bytes.
#include "platform/kernel/LinkCounters.h"
#include "platform/kernel/Netlink.h"

#include <cstdint>
#include <vector>

namespace quovan {

// The RTM_GETLINK dump request (sequence number set when sent).
std::vector<uint8_t> linkDumpRequest();

// One RTM_NEWLINK payload (ifinfomsg and attributes) into *link, with the
// kernel's own interface name. False when malformed: too short, a bad
// attribute, a statistics block too short for its fields, or no name.
bool parseLinkMessage(const uint8_t* payload, size_t length, LinkCounters& link);

// One message of the dump answer: an RTM_NEWLINK is appended to *links,
// other types are passed over. False when malformed.
bool appendLinkMessage(const nlmsghdr& header, const uint8_t* payload, size_t length, std::vector<LinkCounters>& links);

// One datagram of the dump answer to seq: appends each interface to *links.
NetlinkWalk parseLinkDump(const uint8_t* data, size_t length, uint32_t seq, std::vector<LinkCounters>& links,
                          int* kernelError = nullptr);

} // namespace quovan
