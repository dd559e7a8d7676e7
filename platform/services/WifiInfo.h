#pragma once
// The name (SSID) of the Wi-Fi network the desktop is on, from NetworkManager
// over the system D-Bus. Without NetworkManager, or off Wi-Fi: none.
#include <QString>
#include <functional>

namespace quovan {

class WifiInfo {
public:
    // The SSID of the first Wi-Fi device with an active access point; null when none.
    static QString currentSsid();

    // Tests: an empty function restores NetworkManager.
    static void setSsidSourceForTesting(std::function<QString()> source);
};

} // namespace quovan
