#pragma once
// Background fetch: the minimum interval the usage model asks for at its
// creation. The application shell follows it (through the observer) and runs
// fetches while the program runs, its window shown or not. Unset means no
// background fetches.
#include <functional>
#include <optional>

namespace quovan {

void setMinimumBackgroundFetchInterval(double seconds);
void clearMinimumBackgroundFetchInterval();
std::optional<double> minimumBackgroundFetchInterval();
// Told of every change, on the thread that made it; one observer.
void setBackgroundFetchIntervalObserver(std::function<void(std::optional<double>)> observer);

} // namespace quovan
