#include "toolkit/net/NetBiosPacket.h"

#include <QtEndian>
#include <cctype>
#include <cstring>

namespace quovan {

quint16 NetBiosPacket::transactionIdAt(const timeval& timeOfDay)
{
    const quint64 ms = quint64(timeOfDay.tv_sec) * 1000 + quint64(timeOfDay.tv_usec) / 1000;
    return quint16(ms & 0xFFFF);
}

QByteArray NetBiosPacket::buildQuery(quint16 transactionId)
{
    QByteArray query(kQuerySize, '\0');
    auto* p = reinterpret_cast<uchar*>(query.data());
    qToBigEndian<quint16>(transactionId, p);
    qToBigEndian<quint16>(0x0010, p + 2);
    qToBigEndian<quint16>(1, p + 4);
    p[12] = 32;
    // "*" and fifteen zero bytes, each byte as two letters from 'A'.
    uchar name[16] = {'*'};
    for (int i = 0; i < 16; ++i) {
        const uchar c = uchar(std::toupper(name[i]));
        p[13 + 2 * i] = uchar('A' + (c >> 4));
        p[14 + 2 * i] = uchar('A' + (c & 0x0F));
    }
    p[45] = 0;
    qToBigEndian<quint16>(0x0021, p + 46);
    qToBigEndian<quint16>(0x0001, p + 48);
    return query;
}

std::optional<NetBiosReply> NetBiosPacket::parseReply(const uchar* data, std::size_t length, quint16 transactionId)
{
    if (length < std::size_t(kNamesOffset) + 1)
        return std::nullopt;
    if (qFromBigEndian<quint16>(data) != transactionId)
        return std::nullopt;
    const int count = qMin<int>(data[56], kMaxNames);
    const std::size_t namesEnd = std::size_t(kNamesOffset) + std::size_t(kEntrySize) * std::size_t(count);
    if (length < namesEnd + 6)
        return std::nullopt;

    NetBiosReply reply;
    QByteArray group;
    QByteArray machine;
    bool haveGroup = false;
    bool haveMachine = false;
    for (int i = 0; i < count; ++i) {
        const uchar* entry = data + kNamesOffset + kEntrySize * i;
        reply.names.append(QByteArray(reinterpret_cast<const char*>(entry), kEntrySize));
        if (entry[15] != 0)
            continue;
        const bool isGroup = (entry[16] & 0x80) != 0;
        if (isGroup ? haveGroup : haveMachine)
            continue;
        char text[16] = {};
        std::memcpy(text, entry, 15);
        trimNetBiosName(text);
        (isGroup ? group : machine) = QByteArray(text);
        (isGroup ? haveGroup : haveMachine) = true;
    }
    const QByteArray name = haveGroup ? group + '\\' + machine : machine;
    reply.name = QString::fromUtf8(name);
    reply.mac = QByteArray(reinterpret_cast<const char*>(data + namesEnd), 6);
    return reply;
}

void NetBiosPacket::trimNetBiosName(char* text)
{
    std::size_t keep = 0;
    for (std::size_t i = 0; text[i] != '\0'; ++i)
        if (!std::isspace(static_cast<unsigned char>(text[i])))
            keep = i + 1;
    text[keep] = '\0';
}

QByteArray NetBiosPacket::buildMagicPacket(const QByteArray& mac)
{
    QByteArray packet(6, char(0xFF));
    const QByteArray address = mac.left(6);
    for (int i = 0; i < 16; ++i)
        packet += address;
    return packet;
}

} // namespace quovan
