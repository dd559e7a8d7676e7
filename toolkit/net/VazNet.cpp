#include "toolkit/net/VazNet.h"

#include "toolkit/net/VazPing.h"

#include <QtEndian>
#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace quovan {

VazNet::VazNet() = default;
VazNet::~VazNet() = default;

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

} // namespace quovan
