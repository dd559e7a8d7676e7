#include "toolkit/net/VazPing.h"

#include "platform/foundation/MainThread.h"

#include <optional>
#include <thread>

namespace quovan {

VazPing::VazPing() = default;
VazPing::~VazPing() = default;

std::shared_ptr<VazPing> VazPing::create()
{
    return std::shared_ptr<VazPing>(new VazPing());
}

std::shared_ptr<VazPing> VazPing::createWithDelegate(std::shared_ptr<VazPingDelegate> delegate)
{
    auto ping = create();
    ping->setDelegate(std::move(delegate));
    return ping;
}

void VazPing::setDelegate(std::shared_ptr<VazPingDelegate> delegate)
{
    delegate_.set(std::move(delegate));
}

void VazPing::setDelegate(VazPingDelegate* delegate)
{
    delegate_.set(unownedDelegate(delegate));
}

std::shared_ptr<VazPingDelegate> VazPing::delegate() const
{
    return delegate_.get();
}

QString VazPing::hostUrl() const
{
    return hostUrl_.get();
}

void VazPing::pingHost(const QString& host)
{
    hostUrl_.set(host);
    // The worker owns a reference until its report is queued, and the queued
    // report owns one until it has run.
    std::thread([self = shared_from_this()] { self->startPing(); }).detach();
}

bool VazPing::checkForTimeout(const timeval& start, const timeval& now)
{
    return VazNet::elapsedMs(start, now) >= kTimeoutSeconds * 1000.0;
}

void VazPing::startPing()
{
    responseAddr_ = 0;
    responseTime_ = 0.0;
    if (!net_.setHost(hostUrl())) {
        updateStatus(PingError::Unresolved);
        return;
    }
    if (const int made = net_.createIcmpSocket(); made != 0) {
        updateStatus(made);
        return;
    }
    if (const int sent = net_.sendIcmp(); sent != 0) {
        net_.closeIcmpSocket();
        updateStatus(sent);
        return;
    }
    const timeval start = VazNet::monotonicNow();
    while (!net_.checkIcmpQuery()) {
        const timeval now = VazNet::monotonicNow();
        if (checkForTimeout(start, now)) {
            net_.closeIcmpSocket();
            updateStatus(PingError::TimedOut);
            return;
        }
        // Sleep in poll until something arrives or the time-out is due.
        const double left = kTimeoutSeconds * 1000.0 - VazNet::elapsedMs(start, now);
        net_.waitForIcmp(int(left) + 1);
    }
    net_.closeIcmpSocket();
    responseAddr_ = net_.icmpResponseAddr();
    responseTime_ = net_.icmpResponseTime();
    updateStatus(0);
}

void VazPing::updateStatus(int code)
{
    const auto target = delegate();
    if (!target || !target->respondsToVazPingError())
        return;
    std::optional<VazError> error;
    if (code != 0)
        error = VazError{PingError::domain(), code};
    performOnMainThread([self = shared_from_this(), error] { self->callDelegate(error ? &*error : nullptr); },
                        false);
}

void VazPing::callDelegate(const VazError* error)
{
    if (const auto target = delegate())
        target->VazPingError(*this, error);
    runLoopOnePass();
}

} // namespace quovan
