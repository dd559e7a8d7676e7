#include "toolkit/net/VazNet.h"

#include "platform/foundation/Log.h"
#include "platform/kernel/NeighbourDump.h"
#include "toolkit/net/NetBiosPacket.h"
#include "toolkit/net/VazPing.h"

#include <QtEndian>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace quovan {

namespace {

// Waits for events on fd without blocking (interrupted waits are repeated).
bool readyNow(int fd, short events)
{
    if (fd < 0)
        return false;
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, 0);
        if (ready > 0)
            return (entry.revents & events) != 0;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Closes a descriptor on every way out.
struct FdGuard {
    int fd;
    ~FdGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

const quint32 VazNet::kGatewayProbeTarget = htonl(0x01010101);

VazNet::VazNet() = default;

VazNet::~VazNet()
{
    closeNetBiosSocket();
}

void VazNet::setIcmpPacketsPerSec(int n)
{
    if (n != 0)
        icmpSendInterval_ = 1000000 / n;
}

bool VazNet::resolveIpv4(const QString& host, quint32* addr)
{
    const QByteArray text = host.toUtf8();
    in_addr parsed{};
    if (!text.isEmpty() && ::inet_aton(text.constData(), &parsed) != 0) {
        *addr = parsed.s_addr;
        return true;
    }
    *addr = INADDR_NONE;
    if (text.isEmpty())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(text.constData(), nullptr, &hints, &found) != 0 || !found)
        return false;
    bool ok = false;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr) {
            *addr = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
            ok = true;
            break;
        }
    }
    ::freeaddrinfo(found);
    return ok;
}

bool VazNet::setHost(const QString& host)
{
    return resolveIpv4(host, &hostAddr_);
}

timeval VazNet::monotonicNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return timeval{now.tv_sec, now.tv_nsec / 1000};
}

bool VazNet::sendOKAt(const timeval& last, int intervalUs, const timeval& now)
{
    long seconds = long(now.tv_sec - last.tv_sec);
    long micros = long(now.tv_usec - last.tv_usec);
    if (micros < 0) {
        seconds -= 1;
        micros += 1000000;
    }
    if (seconds < 0)
        return false;
    return seconds > 0 || micros >= intervalUs;
}

bool VazNet::SendOKFromTime(const timeval& last, int intervalUs) const
{
    return sendOKAt(last, intervalUs, monotonicNow());
}

int VazNet::createIcmpSocket()
{
    icmpSock_ = IcmpSocket::open();
    if (!icmpSock_)
        return PingError::NoSocket;
    if (!icmpSock_->setTimeouts(1)) {
        icmpSock_.reset();
        return PingError::NoSocket;
    }
    icmpLastSendTime_ = timeval{};
    return 0;
}

int VazNet::sendIcmpAddr(quint32 addr)
{
    if (!icmpSock_)
        return PingError::NotSent;
    if (!SendOKFromTime(icmpLastSendTime_, icmpSendInterval_))
        return PingError::TooSoon;
    if (!icmpSock_->writableNow())
        return PingError::NotWritable;
    icmpLastSendTime_ = monotonicNow();
    return sendIcmpEcho(*icmpSock_, addr) == 0 ? 0 : PingError::NotSent;
}

int VazNet::sendIcmpQuery(quint32 addr)
{
    return sendIcmpAddr(htonl(addr));
}

int VazNet::sendIcmp()
{
    return sendIcmpAddr(hostAddr_);
}

bool VazNet::waitForIcmp(int timeoutMs)
{
    return icmpSock_ && icmpSock_->waitReadable(timeoutMs);
}

bool VazNet::checkIcmpQuery()
{
    if (!icmpSock_)
        return false;
    IcmpAnswer answer;
    if (icmpSock_->receive(&answer) != IcmpSocket::Received::Answer)
        return false;
    if (!isOwnEchoReply(answer, hostAddr_, echoIdentifier(), kEchoSequence))
        return false;
    // Our own send time, not the bytes the peer echoed.
    icmpResponseTime_ = elapsedMs(icmpLastSendTime_, monotonicNow());
    icmpResponseAddr_ = answer.from;
    return true;
}

void VazNet::closeIcmpSocket()
{
    icmpSock_.reset();
}

int VazNet::icmpSock() const
{
    return icmpSock_ ? icmpSock_->descriptor() : -1;
}

QByteArray VazNet::buildEchoRequest(quint16 identifier, quint16 sequence, const timeval& sendTime)
{
    QByteArray echo(kEchoSize, '\0');
    auto* p = reinterpret_cast<uchar*>(echo.data());
    p[0] = IcmpEchoRequest;
    p[1] = 0;
    qToLittleEndian<quint16>(identifier, p + 4);
    qToLittleEndian<quint16>(sequence, p + 6);
    qToLittleEndian<qint32>(qint32(sendTime.tv_sec), p + 20);
    qToLittleEndian<qint32>(qint32(sendTime.tv_usec), p + 24);
    setIcmpChecksum(echo);
    return echo;
}

bool VazNet::isOwnEchoReply(const IcmpAnswer& answer, quint32 host, quint16 identifier, quint16 sequence)
{
    if (answer.type != IcmpEchoReply || answer.from != host || answer.echo.size() < kEchoSize)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(answer.echo.constData());
    return qFromLittleEndian<quint16>(p + 4) == identifier && qFromLittleEndian<quint16>(p + 6) == sequence;
}

double VazNet::elapsedMs(const timeval& from, const timeval& to)
{
    long seconds = long(to.tv_sec - from.tv_sec);
    long micros = long(to.tv_usec - from.tv_usec);
    if (micros < 0) {
        seconds -= 1;
        micros += 1000000;
    }
    return double(seconds) * 1000.0 + double(micros) / 1000.0;
}

quint16 VazNet::echoIdentifier()
{
    return quint16(::getpid() & 0xFFFF);
}

int sendIcmpEcho(IcmpSocket& socket, quint32 addr)
{
    timeval now{};
    if (::gettimeofday(&now, nullptr) != 0)
        return 1;
    const QByteArray echo = VazNet::buildEchoRequest(VazNet::echoIdentifier(), VazNet::kEchoSequence, now);
    return socket.sendTo(echo, addr) == VazNet::kEchoSize ? 0 : 2;
}

// --- LAN probes ------------------------------------------------------------

void VazNet::setNetBiosPacketsPerSec(int n)
{
    if (n != 0)
        netBiosSendInterval_ = 1000000 / n;
}

int VazNet::createNetBiosSocket()
{
    closeNetBiosSocket();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0)
        return LanProbeCode::SocketFailed;
    const timeval timeout{1, 0};
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
        ::close(fd);
        return LanProbeCode::SocketFailed;
    }
    netBiosSock_ = fd;
    netBiosLastSendTime_ = timeval{};
    netBiosQueried_ = false;
    return LanProbeCode::Done;
}

int VazNet::sendNetBiosAddr(quint32 addr)
{
    if (!SendOKFromTime(netBiosLastSendTime_, netBiosSendInterval_))
        return LanProbeCode::TooSoon;
    if (!readyNow(netBiosSock_, POLLOUT))
        return LanProbeCode::NotWritable;
    netBiosLastSendTime_ = monotonicNow();
    timeval timeOfDay{};
    ::gettimeofday(&timeOfDay, nullptr);
    netBiosTransactionId_ = NetBiosPacket::transactionIdAt(timeOfDay);
    netBiosQueried_ = true;
    const QByteArray query = NetBiosPacket::buildQuery(netBiosTransactionId_);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(NetBiosPacket::kPort);
    to.sin_addr.s_addr = addr;
    const long sent = ::sendto(netBiosSock_, query.constData(), size_t(query.size()), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent == query.size() ? LanProbeCode::Done : LanProbeCode::NotSentWhole;
}

int VazNet::sendNetBios()
{
    return sendNetBiosAddr(hostAddr_);
}

bool VazNet::checkNetBiosQuery()
{
    if (!readyNow(netBiosSock_, POLLIN))
        return false;
    uchar data[2048];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const long got = ::recvfrom(netBiosSock_, data, sizeof data, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                                &fromLength);
    if (got < 0 || !netBiosQueried_)
        return false;
    const std::optional<NetBiosReply> reply = NetBiosPacket::parseReply(data, size_t(got), netBiosTransactionId_);
    if (!reply)
        return false;
    netBiosAddr_ = from.sin_addr.s_addr;
    netBiosName_ = reply->name;
    netBiosMAC_ = reply->mac;
    netBiosNames_ = reply->names;
    return true;
}

void VazNet::closeNetBiosSocket()
{
    if (netBiosSock_ >= 0)
        ::close(netBiosSock_);
    netBiosSock_ = -1;
}

int VazNet::sendWOL(const QByteArray& mac, quint32 addr, int port)
{
    if (mac.size() < 6)
        return LanProbeCode::NoHardwareAddress;
    if (port < 1 || port > 65535)
        return LanProbeCode::NotSentWhole;
    FdGuard socket{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP)};
    if (socket.fd < 0)
        return LanProbeCode::SocketFailed;
    const int on = 1;
    if (::setsockopt(socket.fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        return LanProbeCode::NoBroadcast;
    systemLog(QStringLiteral("mac[0]=%1").arg(uchar(mac.at(0)), 2, 16, QLatin1Char('0')));
    const QByteArray packet = NetBiosPacket::buildMagicPacket(mac);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(port));
    to.sin_addr.s_addr = addr;
    const long sent = ::sendto(socket.fd, packet.constData(), size_t(packet.size()), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent == packet.size() ? LanProbeCode::Done : LanProbeCode::NotSentWhole;
}

int VazNet::sendWakePacket(const QByteArray& mac)
{
    return sendWOL(mac, INADDR_BROADCAST, 9);
}

int VazNet::sendWakePacketOverInternet(const QByteArray& mac, const QString& host, int port)
{
    quint32 addr = INADDR_NONE;
    if (!resolveIpv4(host, &addr))
        return LanProbeCode::Unresolved;
    return sendWOL(mac, addr, port);
}

bool VazNet::isGatewayAnswer(const IcmpAnswer& answer, quint32 target, quint16 identifier)
{
    if (answer.echo.size() < 8)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(answer.echo.constData());
    const bool ours = qFromLittleEndian<quint16>(p + 4) == identifier
        && qFromLittleEndian<quint16>(p + 6) == kEchoSequence;
    if (!ours)
        return false;
    if (answer.type == IcmpTimeExceeded)
        return p[0] == IcmpEchoRequest; // the router quotes our request
    return answer.type == IcmpEchoReply && answer.from == target;
}

int VazNet::findGateway(quint32* gateway, float* responseTime, quint32 target)
{
    std::unique_ptr<IcmpSocket> socket = IcmpSocket::open();
    if (!socket || !socket->setTimeouts(1) || !socket->setTtl(1))
        return LanProbeCode::SocketFailed;
    const timeval start = monotonicNow();
    sendIcmpEcho(*socket, target);
    constexpr double kWaitMs = 1000.0;
    bool answered = false;
    IcmpAnswer answer;
    for (;;) {
        const double left = kWaitMs - elapsedMs(start, monotonicNow());
        if (left <= 0)
            break;
        if (!socket->waitReadable(int(left + 0.999)))
            continue; // the deadline is checked above
        if (socket->receive(&answer) == IcmpSocket::Received::Answer
            && isGatewayAnswer(answer, target, echoIdentifier())) {
            answered = true;
            break;
        }
    }
    if (responseTime)
        *responseTime = float(elapsedMs(start, monotonicNow()));
    if (!answered)
        return LanProbeCode::NoAnswer;
    if (gateway)
        *gateway = answer.from;
    return LanProbeCode::Done;
}

std::optional<QByteArray> VazNet::findMacFromAddr(quint32 addr)
{
    return neighbourHardwareAddress(addr);
}

} // namespace quovan
