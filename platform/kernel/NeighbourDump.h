#pragma once
// The kernel's IPv4 neighbour (ARP) table over rtnetlink: the dump request,
// pure parsers over received bytes, and the look-up of one hardware address.
#include "platform/kernel/Netlink.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <vector>

namespace quovan {

struct NeighbourEntry {
    quint32 address = 0;    // IPv4, network byte order
    QByteArray linkAddress; // as the kernel gave it (6 bytes on Ethernet)
};

enum class NeighbourParse {
    Entry,     // *entry is filled: an IPv4 neighbour with a link-layer address
    Skipped,   // well formed, but another family or without a link-layer address
    Malformed, // too short, or an attribute runs past the message
};

// The RTM_GETNEIGH dump request for AF_INET (sequence number set when sent).
std::vector<uint8_t> neighbourDumpRequest();

// One RTM_NEWNEIGH payload (ndmsg and attributes).
NeighbourParse parseNeighbourMessage(const uint8_t* payload, size_t length, NeighbourEntry* entry);

// One datagram of the dump answer to seq: the first entry for address (with a
// link-layer address of at least 6 bytes) goes to *found, once.
NetlinkWalk findInNeighbourDump(const uint8_t* data, size_t length, uint32_t seq, quint32 address,
                                std::optional<QByteArray>* found);

// The first 6 bytes of address's link-layer address in the kernel's table;
// nullopt when there is no such entry or the table cannot be read.
std::optional<QByteArray> neighbourHardwareAddress(quint32 address);

} // namespace quovan
