#pragma once
// Which interface reaches the internet, asked afresh on each call: the
// kernel's route to a public address (a route lookup: no packet is sent) and
// the role of its output interface.
#include <functional>

namespace quovan {

enum InternetReachability : int {
    NotReachable = 0,
    ReachableViaWiFi = 1, // output interface "en0"
    ReachableViaWWAN = 2, // output interface "pdp_ip0"
};

// 0, 1 or 2 as above; any other output interface, or no route, gives 0.
int internetReachabilityStatus();

// Tests: a scripted answer; an empty function restores the kernel's.
void setInternetReachabilityStatusForTesting(std::function<int()> status);

} // namespace quovan
