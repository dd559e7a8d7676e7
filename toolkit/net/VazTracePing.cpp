#include "toolkit/net/VazTracePing.h"

#include "platform/foundation/MainThread.h"
#include "toolkit/net/VazDevice.h"
#include "toolkit/net/VazNet.h"
#include "toolkit/net/VazTrace.h"

#include <arpa/inet.h>
#include <cerrno>
#include <thread>

namespace quovan {

namespace {

qint64 microsBetween(const timeval& a, const timeval& b)
{
    return qint64(b.tv_sec - a.tv_sec) * 1000000 + (b.tv_usec - a.tv_usec);
}

timeval plusMicros(const timeval& t, qint64 micros)
{
    const qint64 total = qint64(t.tv_sec) * 1000000 + t.tv_usec + micros;
    return timeval{time_t(total / 1000000), suseconds_t(total % 1000000)};
}

// Milliseconds to wait from now until deadline, rounded up; 0 when past.
int msUntil(const timeval& deadline)
{
    const qint64 micros = microsBetween(VazNet::monotonicNow(), deadline);
    return micros <= 0 ? 0 : int((micros + 999) / 1000);
}

bool dottedIpv4(const QVariant& value, quint32* addr)
{
    if (value.typeId() != QMetaType::QString)
        return false;
    in_addr parsed{};
    if (::inet_pton(AF_INET, value.toString().toLatin1().constData(), &parsed) != 1)
        return false;
    *addr = parsed.s_addr;
    return true;
}

} // namespace

VazTracePing& VazTracePing::defaultPing()
{
    // Made once under the static-initialisation lock; never destroyed, since
    // a worker may still hold it at exit.
    static std::shared_ptr<VazTracePing>* shared = new std::shared_ptr<VazTracePing>(create());
    return **shared;
}

std::shared_ptr<VazTracePing> VazTracePing::create()
{
    return std::shared_ptr<VazTracePing>(new VazTracePing());
}

void VazTracePing::setDelegate(std::shared_ptr<VazTracePingDelegate> delegate)
{
    delegate_.set(std::move(delegate));
}

void VazTracePing::setDelegate(VazTracePingDelegate* delegate)
{
    delegate_.set(unownedDelegate(delegate));
}

std::shared_ptr<VazTracePingDelegate> VazTracePing::delegate() const
{
    return delegate_.get();
}

bool VazTracePing::tracePingWithHops(const QVariantList& hops)
{
    if (isPinging_)
        return false;
    bAbort_ = false;
    if (!VazDevice().isCellOrWifi()) {
        traceError(TraceError::NoInterface);
        return false;
    }
    bool idle = false;
    if (!isPinging_.compare_exchange_strong(idle, true))
        return false;
    hops_.set(hops);
    std::thread([self = shared_from_this()] { self->launchThreadedPing(); }).detach();
    return true;
}

void VazTracePing::launchThreadedPing()
{
    bAbort_ = false;
    isPinging_ = true;
    updateStatus(TracePingPhase::Started, nullptr);
    pingCount_ = 0;
    while (!bAbort_) {
        pingHops();
        if (bAbort_)
            break;
        if (++pingCount_ >= kMaxPings)
            break;
    }
    isPinging_ = false;
    updateStatus(TracePingPhase::Ended, nullptr);
}

void VazTracePing::pingHops()
{
    QVariantList list = hops_.get();
    if (bAbort_ || list.isEmpty())
        return;
    sock_ = IcmpSocket::open();
    if (!sock_ || !sock_->setTimeouts(1)) {
        sock_.reset();
        return;
    }
    lastSendTime_ = timeval{};
    for (int index = 0; index < list.size() && !bAbort_; ++index) {
        TraceHop hop = list.at(index).toMap();
        quint32 address = 0;
        if (!dottedIpv4(hop.value(TraceHopKey::Address), &address))
            continue; // a router that never answered the trace
        const quint16 sequence = quint16(index + 1);

        // Pacing: whatever arrives meanwhile is late for its hop and dropped.
        const timeval sendAt = plusMicros(lastSendTime_, kSendDelayUs);
        while (msUntil(sendAt) > 0)
            waitForPingForHop(sendAt, 0, 0);

        hop[TracePingKey::Sent] = hop.value(TracePingKey::Sent).toInt() + 1;
        sendICMPPacketWithTTL(sequence, address);
        const timeval deadline = plusMicros(lastSendTime_, qint64(kResponseTimeoutMs) * 1000);
        bool answered = false;
        while (!answered && msUntil(deadline) > 0)
            answered = waitForPingForHop(deadline, address, sequence);
        if (answered && bAbort_)
            break;
        if (answered)
            recordAnswer(hop, lastRTT_);
        else
            recordTimeout(hop);
        list[index] = hop;
        hops_.set(list);
        updateStatus(TracePingPhase::HopPinged, &hop);
    }
    sock_.reset();
}

bool VazTracePing::waitForPingForHop(const timeval& deadline, quint32 address, quint16 sequence)
{
    if (!sock_->waitReadable(msUntil(deadline)))
        return false;
    IcmpAnswer answer;
    if (sock_->receive(&answer) != IcmpSocket::Received::Answer)
        return false;
    if (sequence == 0 || !isHopAnswer(answer, address, VazNet::echoIdentifier(), sequence))
        return false;
    lastRTT_ = double(microsBetween(lastSendTime_, VazNet::monotonicNow())) / 1000.0;
    return true;
}

int VazTracePing::sendICMPPacketWithTTL(quint16 sequence, quint32 addr)
{
    lastSendTime_ = VazNet::monotonicNow();
    const QByteArray echo = VazTrace::buildProbe(VazNet::echoIdentifier(), sequence);
    const long sent = sock_->sendTo(echo, addr);
    if (sent == echo.size())
        return 0;
    return sent < 0 ? errno : EIO;
}

bool VazTracePing::isHopAnswer(const IcmpAnswer& answer, quint32 address, quint16 identifier, quint16 sequence)
{
    return answer.type == IcmpEchoReply && answer.from == address && answer.echo.size() >= 8
        && answer.identifierBytes() == identifier && answer.sequenceBytes() == sequence;
}

void VazTracePing::recordAnswer(TraceHop& hop, double rtt)
{
    const int n = hop.value(TracePingKey::Rcvd).toInt();
    hop[TracePingKey::Rcvd] = n + 1;
    hop[TracePingKey::LastRTT] = rtt;
    if (!hop.contains(TracePingKey::LowRTT) || rtt < hop.value(TracePingKey::LowRTT).toDouble())
        hop[TracePingKey::LowRTT] = rtt;
    if (!hop.contains(TracePingKey::HiRTT) || rtt > hop.value(TracePingKey::HiRTT).toDouble())
        hop[TracePingKey::HiRTT] = rtt;
    hop[TracePingKey::AvgRTT] = hop.contains(TracePingKey::AvgRTT)
        ? (hop.value(TracePingKey::AvgRTT).toDouble() * n + rtt) / (n + 1)
        : rtt;
}

void VazTracePing::recordTimeout(TraceHop& hop)
{
    hop[TracePingKey::LastRTT] = kNoAnswer;
    hop[TracePingKey::HiRTT] = kNoAnswer;
}

void VazTracePing::updateStatus(int phase, const TraceHop* hop)
{
    phase_ = phase;
    const auto target = delegate();
    if (!target || !target->respondsTo(VazTracePingDelegate::Method::UpdateStatusForHop))
        return;
    performOnMainThread(
        [&] {
            runLoopOnePass();
            if (target->VazTracePingUpdateStatusForHop(*this, phase, hop) != 0)
                bAbort_ = true;
        },
        true);
}

void VazTracePing::traceError(int code)
{
    const auto target = delegate();
    if (!target || !target->respondsTo(VazTracePingDelegate::Method::TraceError))
        return;
    const VazError error{TraceError::domain(), code};
    performOnMainThread(
        [&] {
            if (target->VazTracePingTraceError(*this, error) != 0)
                bAbort_ = true;
            runLoopOnePass();
        },
        true);
}

} // namespace quovan
