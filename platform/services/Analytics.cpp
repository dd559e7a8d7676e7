#include "platform/services/Analytics.h"
#include <exception>

namespace quovan {
namespace {
constexpr size_t maxPending = 1000; // the oldest go first when nothing dispatches
std::terminate_handler previousTerminate = nullptr;

void reportTerminate()
{
    Analytics& a = Analytics::sharedInstance();
    if (auto t = a.defaultTracker()) {
        AnalyticsHit hit;
        hit.type = AnalyticsHit::Type::Exception;
        hit.label = QStringLiteral("uncaught exception");
        a.record(*t, hit);
        a.dispatch();
    }
    if (previousTerminate)
        previousTerminate();
    std::abort();
}
} // namespace

void AnalyticsTracker::sendView(const QString& screenName)
{
    AnalyticsHit hit;
    hit.type = AnalyticsHit::Type::ScreenView;
    hit.screenName = screenName.isEmpty() ? screenName_ : screenName;
    if (hit.screenName.isEmpty())
        return;
    Analytics::sharedInstance().record(*this, hit);
}

void AnalyticsTracker::sendEvent(const QString& category, const QString& action, const QString& label, qint64 value)
{
    AnalyticsHit hit;
    hit.type = AnalyticsHit::Type::Event;
    hit.screenName = screenName_;
    hit.category = category;
    hit.action = action;
    hit.label = label;
    hit.value = value;
    Analytics::sharedInstance().record(*this, hit);
}

Analytics& Analytics::sharedInstance()
{
    static Analytics* a = new Analytics;
    return *a;
}

Analytics::Analytics()
{
    connect(&timer_, &QTimer::timeout, this, [this]() { dispatch(); });
}

void Analytics::setTrackUncaughtExceptions(bool track)
{
    if (track && !trackExceptions_)
        previousTerminate = std::set_terminate(reportTerminate);
    else if (!track && trackExceptions_)
        std::set_terminate(previousTerminate);
    trackExceptions_ = track;
}

void Analytics::setDispatchInterval(double seconds)
{
    interval_ = seconds;
    if (seconds > 0)
        timer_.start(int(std::min(seconds, 86400.0) * 1000));
    else
        timer_.stop(); // zero or less: dispatch only when asked
}

std::shared_ptr<AnalyticsTracker> Analytics::trackerWithTrackingId(const QString& trackingId)
{
    for (const auto& t : trackers_)
        if (t->trackingId() == trackingId)
            return t;
    auto t = std::make_shared<AnalyticsTracker>(trackingId);
    trackers_.push_back(t);
    if (!default_)
        default_ = t;
    return t;
}

void Analytics::record(AnalyticsTracker& tracker, AnalyticsHit hit)
{
    if (optOut_ || tracker.trackingId().isEmpty())
        return;
    hit.time = QDateTime::currentDateTimeUtc();
    if (pending_.size() >= maxPending)
        pending_.erase(pending_.begin());
    hit.trackingId = tracker.trackingId();
    pending_.push_back(std::move(hit));
}

void Analytics::dispatch()
{
    if (pending_.empty())
        return;
    std::vector<AnalyticsHit> hits;
    hits.swap(pending_);
    if (dispatcher_)
        dispatcher_(hits);
}

void Analytics::resetForTesting()
{
    setTrackUncaughtExceptions(false);
    timer_.stop();
    interval_ = 120;
    optOut_ = false;
    default_.reset();
    trackers_.clear();
    pending_.clear();
    dispatcher_ = nullptr;
}

} // namespace quovan
