#include "platform/services/Lifecycle.h"

#include "platform/foundation/Clock.h"

#include <algorithm>
#include <cmath>

namespace quovan {

namespace {
// A long single wait would miss a wall-clock step (suspend, time set by
// hand): look again at least this often.
constexpr qint64 kMaxFetchWaitMs = 60 * 1000;
} // namespace

ApplicationLifecycle::ApplicationLifecycle(QObject* parent) : QObject(parent)
{
    fetchTimer_.setSingleShot(true);
    connect(&fetchTimer_, &QTimer::timeout, this, [this]() { fetchIfDue(); });
}

void ApplicationLifecycle::launched()
{
    if (state_ != State::NotRunning)
        return;
    state_ = State::Inactive;
    updateFetchTimer();
}

void ApplicationLifecycle::windowActivated()
{
    if (state_ == State::NotRunning)
        launched();
    if (state_ == State::Active)
        return;
    if (state_ == State::Background) {
        state_ = State::Inactive;
        Q_EMIT willEnterForeground();
    }
    state_ = State::Active;
    Q_EMIT didBecomeActive();
}

void ApplicationLifecycle::windowDeactivated()
{
    if (state_ != State::Active)
        return;
    state_ = State::Inactive;
    Q_EMIT willResignActive();
}

void ApplicationLifecycle::windowHidden()
{
    if (state_ == State::Active)
        windowDeactivated();
    if (state_ != State::Inactive)
        return;
    state_ = State::Background;
    Q_EMIT didEnterBackground();
}

void ApplicationLifecycle::quitting()
{
    if (state_ == State::NotRunning)
        return;
    windowHidden();
    fetchTimer_.stop();
    state_ = State::NotRunning;
    Q_EMIT willTerminate();
}

void ApplicationLifecycle::setMinimumBackgroundFetchInterval(double seconds)
{
    fetchInterval_ = std::isnan(seconds) ? fetchIntervalNever : seconds;
    updateFetchTimer();
}

double ApplicationLifecycle::fetchPeriod() const
{
    return std::clamp(fetchInterval_, desktopFetchPeriod, 86400.0 * 24);
}

QDateTime ApplicationLifecycle::nextFetchMark(const QDateTime& after) const
{
    if (fetchInterval_ < 0 || !after.isValid())
        return QDateTime();
    const qint64 period = std::llround(fetchPeriod() * 1000);
    // Marks of the local clock (quarter hours, hours...), so that a mark falls
    // on every midnight and a day's rows end on its boundary.
    const qint64 offset = qint64(Calendar::timeZone().offsetFromUtc(after)) * 1000;
    const qint64 local = after.toMSecsSinceEpoch() + offset;
    const qint64 mark = (local >= 0 ? local / period : (local - period + 1) / period) * period + period;
    return QDateTime::fromMSecsSinceEpoch(mark - offset, QTimeZone::utc());
}

void ApplicationLifecycle::updateFetchTimer()
{
    if (state_ == State::NotRunning || fetchInterval_ < 0) {
        fetchTimer_.stop();
        nextFetch_ = QDateTime();
        return;
    }
    const QDateTime now = Clock::now();
    // A fetch already due stays due; otherwise the next mark of the (maybe new) period.
    if (!nextFetch_.isValid() || nextFetch_ > now)
        nextFetch_ = nextFetchMark(now);
    armFetchTimer();
}

void ApplicationLifecycle::armFetchTimer()
{
    const qint64 wait = std::clamp<qint64>(Clock::now().msecsTo(nextFetch_), 0, kMaxFetchWaitMs);
    fetchTimer_.start(int(wait));
}

void ApplicationLifecycle::fetchIfDue()
{
    if (state_ == State::NotRunning || !nextFetch_.isValid())
        return;
    const QDateTime now = Clock::now();
    if (now >= nextFetch_) {
        // One fetch however many marks were missed (a suspend, say).
        nextFetch_ = nextFetchMark(now);
        Q_EMIT performFetch();
        if (state_ == State::NotRunning || !nextFetch_.isValid())
            return; // the fetch changed the state
    }
    armFetchTimer();
}

} // namespace quovan
