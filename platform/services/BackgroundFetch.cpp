#include "platform/services/BackgroundFetch.h"

#include <mutex>

namespace quovan {

namespace {
std::mutex g_mutex;
std::optional<double> g_interval;
} // namespace

void setMinimumBackgroundFetchInterval(double seconds)
{
    std::lock_guard lock(g_mutex);
    g_interval = seconds;
}

void clearMinimumBackgroundFetchInterval()
{
    std::lock_guard lock(g_mutex);
    g_interval.reset();
}

std::optional<double> minimumBackgroundFetchInterval()
{
    std::lock_guard lock(g_mutex);
    return g_interval;
}

} // namespace quovan
