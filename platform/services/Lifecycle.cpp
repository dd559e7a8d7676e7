#include "platform/services/Lifecycle.h"
#include <algorithm>
#include <cmath>

namespace quovan {

ApplicationLifecycle::ApplicationLifecycle(QObject* parent) : QObject(parent)
{
    connect(&fetchTimer_, &QTimer::timeout, this, [this]() {
        if (state_ == State::Background)
            Q_EMIT performFetch();
    });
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

void ApplicationLifecycle::updateFetchTimer()
{
    if (state_ != State::Background || fetchInterval_ < 0) {
        fetchTimer_.stop();
        return;
    }
    const double seconds = std::clamp(fetchInterval_, 1.0, 86400.0 * 24);
    const int ms = int(std::lround(seconds * 1000));
    if (!fetchTimer_.isActive() || fetchTimer_.interval() != ms)
        fetchTimer_.start(ms);
}

} // namespace quovan
