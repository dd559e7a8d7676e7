#pragma once
#include <functional>

namespace quovan {

bool isMainThread();

// Runs work on the main thread's event loop. With wait, blocks the calling
// thread until it has run; called on the main thread, it runs inline (a
// blocking queued call from the main thread would deadlock).
void performOnMainThread(std::function<void()> work, bool wait);

// One pass of the main event loop without waiting: runs queued work and due timers.
void runLoopOnePass();

} // namespace quovan
