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
    if (state_ == State::NotRunning)
        state_ = State::Inactive;
}

void ApplicationLifecycle::windowActivated()
{
    if (state_ == State::NotRunning)
        launched();
    if (state_ == State::Active)
        return;
    if (state_ == State::Background) {
        state_ = State::Inactive;
        updateFetchTimer();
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
    updateFetchTimer();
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

void ApplicationLifecycle::updateFetchTimer()
{
    if (state_ != State::Background || fetchInterval_ < 0) {
        fetchTimer_.stop();
        nextFetch_ = QDateTime();
        return;
    }
    const QDateTime next = Clock::now().addMSecs(qint64(std::llround(fetchPeriod() * 1000)));
    // A changed interval counts from now; one already planned sooner stays.
    if (!nextFetch_.isValid() || next < nextFetch_)
        nextFetch_ = next;
    armFetchTimer();
}

void ApplicationLifecycle::armFetchTimer()
{
    const qint64 wait = std::clamp<qint64>(Clock::now().msecsTo(nextFetch_), 0, kMaxFetchWaitMs);
    fetchTimer_.start(int(wait));
}

void ApplicationLifecycle::fetchIfDue()
{
    if (state_ != State::Background || !nextFetch_.isValid())
        return;
    const QDateTime now = Clock::now();
    if (now >= nextFetch_) {
        nextFetch_ = now.addMSecs(qint64(std::llround(fetchPeriod() * 1000)));
        Q_EMIT performFetch();
        if (state_ != State::Background || !nextFetch_.isValid())
            return; // the fetch changed the state
    }
    armFetchTimer();
}

} // namespace quovan
