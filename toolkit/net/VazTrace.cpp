#include "toolkit/net/VazTrace.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainThread.h"
#include "platform/kernel/InterfaceRoles.h"
#include "toolkit/net/VazDevice.h"
#include "toolkit/net/VazNet.h"

#include <QHash>
#include <QStringList>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <netdb.h>
#include <sys/socket.h>
#include <thread>

namespace quovan {

namespace {

std::mutex g_checkMutex;
std::function<bool()> g_connectivityCheck;

bool cellOrWifiActive()
{
    std::function<bool()> check;
    {
        std::lock_guard lock(g_checkMutex);
        check = g_connectivityCheck;
    }
    if (check)
        return check();
    return VazDevice().isCellOrWifi();
}

// Microseconds from a to b on the monotonic clock.
qint64 microsBetween(const timeval& a, const timeval& b)
{
    return qint64(b.tv_sec - a.tv_sec) * 1000000 + (b.tv_usec - a.tv_usec);
}

timeval plusMicros(const timeval& t, qint64 micros)
{
    const qint64 total = qint64(t.tv_sec) * 1000000 + t.tv_usec + micros;
    return timeval{time_t(total / 1000000), suseconds_t(total % 1000000)};
}

QString dottedAddress(quint32 addr)
{
    in_addr in{};
    in.s_addr = addr;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &in, text, sizeof text);
    return QString::fromLatin1(text);
}

constexpr qint64 kProgressTickUs = 100000;

} // namespace

VazTrace::VazTrace()
{
    responseTimeout_ = timeval{msPacketTimeOut_ / 1000, (msPacketTimeOut_ % 1000) * 1000};
}

VazTrace::~VazTrace() = default;

VazTrace& VazTrace::defaultTrace()
{
    // Made once under the static-initialisation lock; never destroyed, since
    // a worker may still hold it at exit.
    static std::shared_ptr<VazTrace>* shared = new std::shared_ptr<VazTrace>(create());
    return **shared;
}

std::shared_ptr<VazTrace> VazTrace::create()
{
    return std::shared_ptr<VazTrace>(new VazTrace());
}

void VazTrace::setConnectivityCheckForTesting(std::function<bool()> check)
{
    std::lock_guard lock(g_checkMutex);
    g_connectivityCheck = std::move(check);
}

void VazTrace::setDelegate(std::shared_ptr<VazTraceDelegate> delegate)
{
    delegate_.set(std::move(delegate));
}

void VazTrace::setDelegate(VazTraceDelegate* delegate)
{
    delegate_.set(unownedDelegate(delegate));
}

std::shared_ptr<VazTraceDelegate> VazTrace::delegate() const
{
    return delegate_.get();
}

// --- Start calls (caller's thread) ---------------------------------------

void VazTrace::startTrace(const QString& host, const QString& name)
{
    start(host, name, false);
}

void VazTrace::quickTrace(const QString& host, const QString& name)
{
    start(host, name, true);
}

void VazTrace::start(const QString& host, const QString& name, bool quick)
{
    bAbort_ = false;
    if (!cellOrWifiActive()) {
        traceError(TraceError::NoInterface);
        return;
    }
    hostURL_.set(host);
    hostName_.set(name);
    bDisableRevDNS_ = quick;
    std::thread([self = shared_from_this()] { self->launchThreadedTraceRoute(); }).detach();
}

void VazTrace::startRevDNS(const QVariantList& hops, const QString& name)
{
    bAbort_ = false;
    hops_.set(hops);
    hostName_.set(name);
    std::thread([self = shared_from_this()] { self->launchThreadedRevDNS(); }).detach();
}

// --- Worker bodies -------------------------------------------------------

void VazTrace::launchThreadedTraceRoute()
{
    bAbort_ = false;
    progress_ = 0.0f;
    const QString device = getDeviceIP();
    traceDate_.set(Clock::now());
    deviceIp_.set(device);
    hops_.set({});
    updateStatus(TracePhase::Started, nullptr);
    isTracing_ = true;
    routeToHost(hostURL());
    updateStatus(TracePhase::ProbingEnded, nullptr);
    if (bAbort_) {
        endRun(TracePhase::Aborted);
        return;
    }
    if (bDisableRevDNS_) {
        nameLastHop();
    } else {
        updateStatus(TracePhase::LookupsBegin, nullptr);
        reverseDns();
        updateStatus(TracePhase::LookupsEnded, nullptr);
    }
    if (bAbort_) {
        endRun(TracePhase::Aborted);
        return;
    }
    progress_ = 1.0f;
    endRun(TracePhase::Finished);
}

void VazTrace::launchThreadedRevDNS()
{
    isTracing_ = true;
    updateStatus(TracePhase::LookupsBegin, nullptr);
    reverseDns();
    updateStatus(TracePhase::LookupsEnded, nullptr);
    endRun(bAbort_ ? TracePhase::Aborted : TracePhase::LookupsFinished);
}

void VazTrace::endRun(int phase)
{
    // The state is final before the last report: its delegate may read it or
    // start the next run from inside the report, and this worker touches
    // nothing afterwards.
    isTracing_ = false;
    updateStatus(phase, nullptr);
}

// --- Probing -------------------------------------------------------------

void VazTrace::routeToHost(const QString& host)
{
    {
        QVariantList fresh;
        for (int hop = 1; hop <= maxTTL_; ++hop)
            fresh.append(makeTraceHop(hop));
        hops_.set(fresh);
    }
    if (!setHost(host)) {
        traceError(TraceError::Unresolved);
        return;
    }
    if (!createSocket()) {
        traceError(TraceError::NoSocket);
        return;
    }

    bAbort_ = false;
    lastSendTime_ = timeval{};
    hopsCount_ = 0;
    progressRef_ = VazNet::monotonicNow();
    progressAccumulated_ = 0.0;
    int nextTTL = 1;
    int outstanding = 0;
    int unreachableHop = 0; // the lowest hop answered unreachable

    do {
        if (nextTTL < maxTTL_ && sendOK()) {
            sendQuery(nextTTL);
            ++outstanding;
            if (nextTTL < maxTTL_)
                ++nextTTL;
        }

        const timeval now = VazNet::monotonicNow();
        const qint64 sinceTick = microsBetween(progressRef_, now);
        if (sinceTick > kProgressTickUs) {
            progressRef_ = now;
            progressAccumulated_ += double(sinceTick);
            progress_ = float(progressAccumulated_ / ((msPacketTimeOut_ / 1000) * 1000000.0));
            updateStatus(TracePhase::Progress, nullptr);
        }

        if (const int hop = waitForResponse(untilNextEventMs(nextTTL)); hop != 0) {
            const TraceHop answered = hops_.get().at(hop - 1).toMap();
            const int response = answered.value(TraceHopKey::Response).toInt();
            // Past an unreachable answer nothing is on the route: later hops are
            // only the same router's rate-limited answers.
            if (response != 0 && (unreachableHop == 0 || hop <= unreachableHop)) {
                if (response == IcmpDestinationUnreachable && (unreachableHop == 0 || hop < unreachableHop))
                    unreachableHop = hop;
                if (hop > hopsCount_)
                    hopsCount_ = hop;
                updateStatus(TracePhase::RouterAnswered, &answered);
            }
            --outstanding;
        }

        if (bAbort_ || checkForTimeout())
            break;
        if (unreachableHop != 0) {
            nextTTL = maxTTL_; // no further probe
            if (answeredUpTo(unreachableHop))
                break;
        }
    } while (nextTTL < maxTTL_ || outstanding > 0);

    // The route ends at an unreachable answer, else one past the last router.
    hopsCount_ = unreachableHop != 0 ? unreachableHop : hopsCount_ + 1;
    if (hopsCount_ < maxTTL_)
        hops_.update([&](QVariantList& list) { list = list.mid(0, hopsCount_); });
    closeSocket();
}

bool VazTrace::answeredUpTo(int hop) const
{
    const QVariantList list = hops_.get();
    for (int i = 0; i < hop && i < list.size(); ++i)
        if (!list.at(i).toMap().contains(TraceHopKey::Response))
            return false;
    return true;
}

// How long the probing loop may sleep: until the next probe is due, the next
// progress tick or the time-out, whichever comes first.
int VazTrace::untilNextEventMs(int nextTTL) const
{
    const timeval now = VazNet::monotonicNow();
    qint64 wait = kProgressTickUs + 1 - microsBetween(progressRef_, now);
    wait = qMin(wait, microsBetween(now, plusMicros(lastSendTime_, microsBetween(timeval{}, responseTimeout_))));
    if (nextTTL < maxTTL_)
        wait = qMin(wait, microsBetween(now, plusMicros(lastSendTime_, usecSendDelay_)));
    if (wait <= 0)
        return 0;
    return int((wait + 999) / 1000);
}

bool VazTrace::setHost(const QString& host)
{
    return VazNet::resolveIpv4(host, &hostAddr_);
}

bool VazTrace::createSocket()
{
    auto socket = IcmpSocket::open();
    if (!socket || !socket->setTimeouts(1))
        return false;
    sockQuery_ = std::move(socket);
    return true;
}

void VazTrace::closeSocket()
{
    sockQuery_.reset();
}

bool VazTrace::sendOK() const
{
    return microsBetween(lastSendTime_, VazNet::monotonicNow()) >= usecSendDelay_;
}

int VazTrace::sendQuery(int ttl)
{
    if (!sockQuery_->setTtl(ttl))
        return -1;
    lastSendTime_ = VazNet::monotonicNow();
    return sendICMPPacketWithTTL(ttl, hostAddr_);
}

int VazTrace::sendICMPPacketWithTTL(int ttl, quint32 addr)
{
    const QByteArray probe = buildProbe(VazNet::echoIdentifier(), quint16(ttl));
    const long sent = sockQuery_->sendTo(probe, addr);
    if (sent == probe.size())
        return 0;
    return sent < 0 ? errno : EIO;
}

bool VazTrace::checkForTimeout() const
{
    return microsBetween(lastSendTime_, VazNet::monotonicNow()) >= microsBetween(timeval{}, responseTimeout_);
}

int VazTrace::waitForResponse(int timeoutMs)
{
    if (!sockQuery_->waitReadable(timeoutMs))
        return 0;
    IcmpAnswer answer;
    if (sockQuery_->receive(&answer) != IcmpSocket::Received::Answer)
        return 0;
    int hop = 0;
    hops_.update([&](QVariantList& list) {
        hop = hopForAnswer(answer, VazNet::echoIdentifier(), int(list.size()));
        if (hop == 0)
            return;
        TraceHop entry = list.at(hop - 1).toMap();
        entry[TraceHopKey::Address] = dottedAddress(answer.from);
        entry[TraceHopKey::Response] = int(answer.type);
        list[hop - 1] = entry;
    });
    return hop;
}

QByteArray VazTrace::buildProbe(quint16 identifier, quint16 ttl)
{
    QByteArray probe(kProbeSize, '\0');
    probe[0] = char(IcmpEchoRequest);
    std::memcpy(probe.data() + 4, &identifier, 2);
    std::memcpy(probe.data() + 6, &ttl, 2);
    setIcmpChecksum(probe);
    return probe;
}

int VazTrace::hopForAnswer(const IcmpAnswer& answer, quint16 identifier, int hopCount)
{
    if (answer.type != IcmpEchoReply && answer.type != IcmpTimeExceeded && answer.type != IcmpDestinationUnreachable)
        return 0;
    if (answer.echo.size() < 8 || answer.identifierBytes() != identifier)
        return 0;
    const int hop = answer.sequenceBytes();
    return hop >= 1 && hop <= hopCount ? hop : 0;
}

// --- Names and addresses -------------------------------------------------

void VazTrace::reverseDns()
{
    QVariantList list = hops();
    for (int i = 0; i + 1 < list.size() && !bAbort_; ++i) {
        const QString address = list.at(i).toMap().value(TraceHopKey::Address).toString();
        in_addr parsed{};
        if (address.isEmpty() || ::inet_pton(AF_INET, address.toLatin1().constData(), &parsed) != 1
            || parsed.s_addr == INADDR_BROADCAST)
            continue;
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr = parsed;
        char name[NI_MAXHOST] = {};
        if (::getnameinfo(reinterpret_cast<const sockaddr*>(&where), sizeof where, name, sizeof name, nullptr, 0,
                          NI_NAMEREQD)
            != 0)
            continue;
        hops_.update([&](QVariantList& hops) {
            if (i < hops.size()) {
                TraceHop entry = hops.at(i).toMap();
                entry[TraceHopKey::Name] = QString::fromUtf8(name);
                hops[i] = entry;
            }
        });
    }
    nameLastHop();
}

void VazTrace::nameLastHop()
{
    const QString name = hostName();
    if (name.isNull())
        return;
    hops_.update([&](QVariantList& hops) {
        if (hops.isEmpty())
            return;
        TraceHop last = hops.last().toMap();
        last[TraceHopKey::Name] = name;
        hops.last() = last;
    });
}

QString VazTrace::getDeviceIP()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return QString();
    // Each interface appears once per address: map the distinct names.
    QStringList hostNames;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next)
        if (!hostNames.contains(QString::fromLocal8Bit(entry->ifa_name)))
            hostNames.append(QString::fromLocal8Bit(entry->ifa_name));
    const QStringList mapped = mapInterfaceNames(hostNames);
    QHash<QString, QString> roles;
    for (int i = 0; i < hostNames.size(); ++i)
        roles.insert(hostNames.at(i), mapped.at(i));
    QString wifi;
    QString cell;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr)
            continue;
        const int family = entry->ifa_addr->sa_family;
        char text[INET6_ADDRSTRLEN] = {};
        if (family == AF_INET)
            ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
        else if (family == AF_INET6)
            ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr, text,
                        sizeof text);
        else
            continue;
        const QString role = roles.value(QString::fromLocal8Bit(entry->ifa_name));
        if (role.compare(QLatin1String("en0"), Qt::CaseInsensitive) == 0)
            wifi = QString::fromLatin1(text);
        else if (role.compare(QLatin1String("pdp_ip0"), Qt::CaseInsensitive) == 0)
            cell = QString::fromLatin1(text);
    }
    ::freeifaddrs(list);
    if (!wifi.isNull())
        return wifi;
    return cell; // null when neither
}

// --- Reports -------------------------------------------------------------

void VazTrace::updateStatus(int phase, const TraceHop* hop)
{
    phase_ = phase;
    const auto target = delegate();
    if (!target || !target->respondsTo(VazTraceDelegate::Method::UpdateStatusForHop))
        return;
    performOnMainThread(
        [&] {
            runLoopOnePass();
            if (target->VazTraceUpdateStatusForHop(*this, phase_.load(), hop) != 0)
                bAbort_ = true;
        },
        true);
}

void VazTrace::traceError(int code)
{
    const auto target = delegate();
    if (!target || !target->respondsTo(VazTraceDelegate::Method::TraceError))
        return;
    const VazError error{TraceError::domain(), code};
    performOnMainThread(
        [&] {
            runLoopOnePass();
            if (target->VazTraceTraceError(*this, error) != 0)
                bAbort_ = true;
        },
        true);
}

} // namespace quovan
