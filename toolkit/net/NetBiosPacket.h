#pragma once
// The bytes of the LAN probes, without sockets: the NetBIOS node-status query
// (RFC 1002, name "*"), its reply read at fixed offsets, and the Wake-on-LAN
// magic packet.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <optional>
#include <sys/time.h>

namespace quovan {

struct NetBiosReply {
    QString name;             // "GROUP\MACHINE", "MACHINE", "GROUP\" or empty
    QByteArray mac;           // 6 bytes
    QList<QByteArray> names;  // every name entry, 18 bytes each, in reply order
};

class NetBiosPacket {
public:
    static constexpr int kQuerySize = 50;
    static constexpr quint16 kPort = 137;
    static constexpr int kMaxNames = 50;
    static constexpr int kEntrySize = 18;
    static constexpr int kNamesOffset = 57;
    static constexpr int kMagicSize = 102;

    // Low 16 bits of the time of day in milliseconds.
    static quint16 transactionIdAt(const timeval& timeOfDay);
    static QByteArray buildQuery(quint16 transactionId);
    // nullopt for a datagram too short for what it announces, or one that
    // does not carry transactionId.
    static std::optional<NetBiosReply> parseReply(const uchar* data, std::size_t length, quint16 transactionId);
    // Cuts trailing white space in place (bytes taken as unsigned).
    static void trimNetBiosName(char* text);
    // 6 bytes 0xFF, then the first 6 bytes of mac 16 times (mac has at least 6).
    static QByteArray buildMagicPacket(const QByteArray& mac);
};

} // namespace quovan
