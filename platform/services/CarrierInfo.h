#pragma once
// Facts of the mobile carrier from ModemManager over the system D-Bus: the
// operator's name, the mobile country and network codes as texts, and the
// signal quality. Without ModemManager or a modem: none.
#include <QString>
#include <functional>
#include <optional>

namespace quovan {

struct CarrierFacts {
    QString carrierName;       // null when none
    QString mobileCountryCode; // text as the network gives it ("001"); null when unknown
    QString mobileNetworkCode;
    std::optional<int> signalStrength; // 0..100 when the modem reports it
};

class CarrierInfo {
public:
    static CarrierFacts current();

    // Tests: an empty function restores ModemManager.
    static void setSourceForTesting(std::function<CarrierFacts()> source);
};

} // namespace quovan
