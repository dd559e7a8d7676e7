#pragma once
// Background fetch: the minimum interval the usage model asks for at its
// creation; the application shell reads it and runs fetches while in the
// background. Unset means no background fetches.
#include <optional>

namespace quovan {

void setMinimumBackgroundFetchInterval(double seconds);
void clearMinimumBackgroundFetchInterval();
std::optional<double> minimumBackgroundFetchInterval();

} // namespace quovan
