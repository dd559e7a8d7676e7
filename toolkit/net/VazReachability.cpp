#include "toolkit/net/VazReachability.h"

#include "platform/foundation/Log.h"
#include "platform/kernel/RouteLookup.h"
#include "platform/kernel/RouteSubscription.h"
#include "toolkit/net/Guarded.h"
#include "toolkit/net/VazNet.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <arpa/inet.h>
#include <cstdio>
#include <linux/rtnetlink.h>
#include <thread>

namespace quovan {

namespace {

// Only the kernel's choice of route is asked: a documentation address, never a real host.
constexpr quint32 kGlobalProbe = 0xC0000201; // 192.0.2.1

quint32 flagsForRoute(const std::optional<RouteAnswer>& route)
{
    if (!route)
        return 0;
    if (route->type == RTN_LOCAL)
        return ReachFlag::Reachable | ReachFlag::IsLocalAddress | ReachFlag::IsDirect;
    if (route->type != RTN_UNICAST)
        return 0; // unreachable, blackhole, prohibit: no way out
    const QString role = runningInterfaceRole(route->outputInterface);
    if (role.isEmpty())
        return 0;
    quint32 flags = ReachFlag::Reachable;
    if (role.compare(QLatin1String("pdp_ip0"), Qt::CaseInsensitive) == 0)
        flags |= ReachFlag::IsWWAN;
    if (!route->viaGateway)
        flags |= ReachFlag::IsDirect;
    return flags;
}

} // namespace

VazReachability::VazReachability(const QString& hostName) : hostUrl_(hostName) {}

VazReachability::~VazReachability()
{
    stopWatching();
}

void VazReachability::setDelegate(VazReachabilityDelegate* delegate)
{
    delegate_ = unownedDelegate(delegate);
}

bool VazReachability::watching() const
{
    return notifier_ != nullptr;
}

int VazReachability::networkStatusForFlags(quint32 flags)
{
    if (!(flags & ReachFlag::Reachable))
        return ReachStatus::NotReachable;
    if (flags & ReachFlag::IsWWAN)
        return ReachStatus::ReachableCellular;
    if ((flags & (ReachFlag::ConnectionOnTraffic | ReachFlag::ConnectionOnDemand))
        && !(flags & ReachFlag::InterventionRequired))
        return ReachStatus::ReachableNotCellular;
    return (flags & ReachFlag::ConnectionRequired) ? ReachStatus::ConnectionRequired
                                                   : ReachStatus::ReachableNotCellular;
}

QString VazReachability::reachabilityFlagsLine(quint32 flags, const char* label)
{
    auto letter = [flags](quint32 bit, char c) { return QLatin1Char((flags & bit) ? c : '-'); };
    return QStringLiteral("%1: ").arg(QLatin1String(label)) + letter(ReachFlag::IsWWAN, 'W')
        + letter(ReachFlag::Reachable, 'R') + QLatin1Char(' ') + letter(ReachFlag::TransientConnection, 't')
        + letter(ReachFlag::ConnectionRequired, 'c') + letter(ReachFlag::ConnectionOnTraffic, 'C')
        + letter(ReachFlag::InterventionRequired, 'i') + letter(ReachFlag::ConnectionOnDemand, 'D')
        + letter(ReachFlag::IsLocalAddress, 'l') + letter(ReachFlag::IsDirect, 'd');
}

void VazReachability::printReachabilityFlags(quint32 flags, const char* label)
{
    std::fputs((reachabilityFlagsLine(flags, label) + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

quint32 VazReachability::flagsForAddress(quint32 address)
{
    return flagsForRoute(lookUpRoute(AF_INET, &address, sizeof address));
}

quint32 VazReachability::flagsForInternet()
{
    return flagsForAddress(htonl(kGlobalProbe));
}

void VazReachability::stopWatching()
{
    token_.reset(); // queued calls and look-ups in flight find no watcher
    if (notifier_)
        notifier_->setEnabled(false);
    if (context_)
        context_->deleteLater();
    context_ = nullptr;
    notifier_ = nullptr;
    subscription_.reset();
    localTarget_ = false;
    hostTarget_ = false;
    changePending_ = false;
    resolving_ = false;
}

void VazReachability::updateStatus()
{
    stopWatching();
    ++generation_;
    token_ = std::make_shared<Token>(Token{this});
    localTarget_ = true;
    hostTarget_ = !hostUrl_.isEmpty();
    hostKnown_ = false;

    subscription_ = std::make_unique<RouteSubscription>();
    if (subscription_->ok()) {
        context_ = new QObject();
        notifier_ = new QSocketNotifier(subscription_->descriptor(), QSocketNotifier::Read, context_);
        QObject::connect(notifier_, &QSocketNotifier::activated, context_, [this] { onReadable(); });
    } else {
        subscription_.reset(); // not watched; the flags are still read on each refresh
    }
    if (hostTarget_)
        resolveHost();
    updateFlags();
}

void VazReachability::resolveHost()
{
    // A dotted address needs no look-up.
    in_addr parsed{};
    if (::inet_pton(AF_INET, hostUrl_.toLatin1().constData(), &parsed) == 1) {
        hostAddress_ = parsed.s_addr;
        hostKnown_ = true;
        return;
    }
    if (resolving_)
        return;
    resolving_ = true;
    // The worker starts from this thread, so it asks in this thread's network namespace.
    std::weak_ptr<Token> weak = token_;
    const unsigned generation = generation_;
    const QString name = hostUrl_;
    std::thread([weak, generation, name] {
        quint32 address = 0;
        const bool ok = VazNet::resolveIpv4(name, &address);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, generation, ok, address] {
                if (const auto token = weak.lock())
                    token->self->hostResolved(generation, ok, address);
            },
            Qt::QueuedConnection);
    }).detach();
}

void VazReachability::hostResolved(unsigned generation, bool ok, quint32 address)
{
    if (generation != generation_)
        return;
    resolving_ = false;
    const bool changed = ok != hostKnown_ || (ok && address != hostAddress_);
    hostKnown_ = ok;
    hostAddress_ = address;
    if (changed)
        reachabilityChanged();
}

void VazReachability::onReadable()
{
    if (!subscription_ || subscription_->drain() == RouteSubscription::Drained::Nothing)
        return;
    // However many changes come in this pass, one refresh afterwards.
    if (changePending_)
        return;
    changePending_ = true;
    std::weak_ptr<Token> weak = token_;
    QMetaObject::invokeMethod(
        context_,
        [weak] {
            if (const auto token = weak.lock()) {
                token->self->changePending_ = false;
                token->self->reachabilityChanged();
            }
        },
        Qt::QueuedConnection);
}

void VazReachability::updateFlags()
{
    if (localTarget_) {
        localFlags_ = flagsForInternet();
        localStatus_ = networkStatusForFlags(localFlags_);
    }
    if (hostTarget_) {
        if (hostKnown_)
            hostFlags_ = flagsForAddress(hostAddress_);
        hostStatus_ = networkStatusForFlags(hostFlags_);
    }
    printReachabilityFlags(localFlags_, "Local Status");
    printReachabilityFlags(hostFlags_, "Host  Status");
}

void VazReachability::reachabilityChanged()
{
    systemLog(QStringLiteral("*** Reachability Changed ***"));
    updateFlags();
    if (hostTarget_ && !hostKnown_)
        resolveHost(); // a name that did not resolve may now
    const auto target = delegate_;
    if (target && target->respondsToLocalStatusHostStatus())
        target->VazReachabilityLocalStatusHostStatus(*this, localStatus_, hostStatus_); // may destroy this
}

} // namespace quovan
