#include "platform/foundation/LaunchWrites.h"

#include <atomic>

namespace quovan {

namespace {
std::atomic<int> g_holds{0};
} // namespace

LaunchWrites::Hold::Hold() { ++g_holds; }
LaunchWrites::Hold::~Hold() { --g_holds; }
bool LaunchWrites::held() { return g_holds.load() > 0; }

} // namespace quovan
