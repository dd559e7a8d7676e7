#pragma once
// A snapshot of the device and its network interfaces, taken when made: the
// address list sorted into 20 slots (0 Wi-Fi, 1 cellular, 2..19 others), the
// kernel's counters per slot, the active slot and the boot time; plus the
// device facts (name, system, model, identifier, battery).
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

#include <ifaddrs.h>
#include <netinet/in.h>

namespace quovan {

// One slot.
struct interface_data {
    const ifaddrs* ip4 = nullptr;   // the slot's IPv4 entry; the slot is in use when set
    const ifaddrs* ip6 = nullptr;   // an IPv6 entry of the same interface name
    const ifaddrs* ether = nullptr; // the link-layer entry of the same name
    bool bActive = false;
    quint64 outPackets = 0;
    quint64 inPackets = 0;
    quint64 outBytes = 0;
    quint64 inBytes = 0;
    quint64 inErrors = 0;
    quint64 outErrors = 0;
    quint64 collisions = 0;
};

// What the device facts are read from; each field can be replaced in tests.
struct DeviceFactSources {
    std::function<QString()> name;          // host name
    std::function<QString()> systemName;    // QSysInfo product name
    std::function<QString()> systemVersion; // QSysInfo product version
    std::function<QString()> model;         // /sys/class/dmi/id/product_name
    QString powerSupplyDir = QStringLiteral("/sys/class/power_supply");
    static DeviceFactSources system();
};

class VazDevice {
public:
    static constexpr int kSlots = 20;

    // Reads the address list, then the counters, then the boot time.
    VazDevice();
    ~VazDevice();
    VazDevice(const VazDevice&) = delete;
    VazDevice& operator=(const VazDevice&) = delete;

    // The shared snapshot, made on first use and never refreshed.
    static VazDevice& defaultDevice();

    bool findInterface();
    bool findInterfaceStats();
    QDateTime findRebootDate(); // invalid (and the boot time kept) when unreadable

    // Device facts, asked anew on each call.
    QString name() const;
    QString systemName() const;
    QString model() const;
    QString systemVersion() const;
    QString uniqueIdentifier() const; // null below system version 6.0
    QString batteryLevel() const;
    QString rebootDate() const;        // medium date and time; empty when unknown
    QString rebootElapsedTime() const; // "%d days (%d hr %d min %d sec)"

    // Slot queries on the selected slot.
    const ifaddrs* getInterface(int index);
    bool isActive() const;
    QString ifName() const;   // null when none
    QString ifMacStr();       // null when none; sets selMac
    QString ip4AddrStr() const;
    QString ip4MaskStr() const;
    QString ip6AddrStr() const;
    quint64 bytesSent() const;
    quint64 bytesRcvd() const;

    // Wi-Fi and cellular shortcuts.
    bool isCellOrWifi() const; // slot 0 or slot 1 is the active one
    bool isWifi() const;       // slot 0 is the active one
    const in_addr* wifiAddr() const;
    const in_addr* wifiMask() const;
    const in_addr* cellAddr() const;
    const in_addr* cellMask() const;
    QString wifiMAC();
    quint64 wifiBytesSent();
    quint64 wifiBytesRcvd();
    quint64 cellBytesSent();
    quint64 cellBytesRcvd();

    int ifCount() const { return ifCount_; }
    const ifaddrs* ifaActive() const { return ifaActive_; }
    const unsigned char* selMac() const { return selMac_; }
    int selPos() const { return selPos_; }
    const interface_data& slot(int index) const { return ifInet_[index]; }

    // Tests: where the address list and device facts come from (empty
    // functions restore getifaddrs and the system's facts).
    using AddressListSource = std::function<ifaddrs*()>;
    using AddressListRelease = std::function<void(ifaddrs*)>;
    static void setAddressListSourceForTesting(AddressListSource source, AddressListRelease release);
    static void setFactSourcesForTesting(const DeviceFactSources* sources);

private:
    QByteArray slotName(int index) const; // the mapped name of a slot's IPv4 entry
    void releaseList();

    ifaddrs* interfaceData_ = nullptr;
    AddressListRelease release_;
    std::vector<std::pair<const ifaddrs*, QByteArray>> names_; // mapped names of the entries
    int ifCount_ = 0;
    int selPos_ = 0;
    interface_data ifInet_[kSlots];
    const unsigned char* selMac_ = nullptr;
    QDateTime reboot_;
    const ifaddrs* ifaActive_ = nullptr;
};

} // namespace quovan
