#include "platform/services/BackgroundFetch.h"

#include <mutex>

namespace quovan {

namespace {
std::mutex g_mutex;
std::optional<double> g_interval;
std::function<void(std::optional<double>)> g_observer;

void change(std::optional<double> interval)
{
    std::function<void(std::optional<double>)> observer;
    {
        std::lock_guard lock(g_mutex);
        g_interval = interval;
        observer = g_observer;
    }
    // Outside the lock: the observer may read the interval again.
    if (observer)
        observer(interval);
}
} // namespace

void setMinimumBackgroundFetchInterval(double seconds) { change(seconds); }

void clearMinimumBackgroundFetchInterval() { change(std::nullopt); }

std::optional<double> minimumBackgroundFetchInterval()
{
    std::lock_guard lock(g_mutex);
    return g_interval;
}

void setBackgroundFetchIntervalObserver(std::function<void(std::optional<double>)> observer)
{
    std::lock_guard lock(g_mutex);
    g_observer = std::move(observer);
}

} // namespace quovan
