#pragma once
// The kernel counter reader: cumulative bytes of the cellular ("pdp_ip0") and
// Wi-Fi ("en0") interfaces since boot, and the boot time to the second.
#include "platform/kernel/BootTime.h"
#include "platform/kernel/LinkCounters.h"

#include <QDateTime>
#include <QtGlobal>
#include <atomic>
#include <memory>

namespace quovan {

// The statistics of one interface as last read.
struct data_info {
    char name[32];       // the interface name, "*" appended when it is down
    quint64 opackets;
    quint64 ipackets;
    quint64 obytes;
    quint64 ibytes;
    quint64 oerrors;
    quint64 ierrors;
    quint64 collisions;
    quint32 mtu;
    qint32 drops;        // packets dropped on send (low 32 bits)
    qint16 timer;        // no such counter on Linux: always 0
};

class VazInterfaceData {
public:
    // Reads the boot time and walks the table once; the four counts stay 0
    // until the first update(). The sources default to the process-wide ones
    // (defaultCounterSource(), defaultBootTimeSource()).
    VazInterfaceData();
    explicit VazInterfaceData(std::shared_ptr<CounterSource> counters, BootTimeSource bootTime = {});
    VazInterfaceData(const VazInterfaceData&) = delete;
    VazInterfaceData& operator=(const VazInterfaceData&) = delete;

    // Walks the table and, on success, copies the cellular and Wi-Fi counts.
    // 0, or the walk's failure code with the counts kept as they were.
    int update();
    // 0; -1 when the kernel query fails; -2 when no buffer could be had.
    // On failure nothing changes.
    int updateInterfaceData();
    // Reads the boot time into rebootDate and returns it; an invalid date
    // (rebootDate kept) when it cannot be read.
    QDateTime getRebootDate();

    QDateTime updateDate() const { return updateDate_; } // last successful walk; invalid before
    QDateTime rebootDate() const { return rebootDate_; } // UTC, whole seconds; invalid when unknown

    quint64 cellInBytes() const { return cellInBytes_.load(); }
    quint64 cellOutBytes() const { return cellOutBytes_.load(); }
    quint64 wifiInBytes() const { return wifiInBytes_.load(); }
    quint64 wifiOutBytes() const { return wifiOutBytes_.load(); }

    const data_info& WIFI() const { return wifi_; }     // name beginning "en0"
    const data_info& edge3G() const { return edge3G_; } // "pdp_ip0"
    const data_info& edge() const { return edge_; }     // "pdp_ip1"
    const data_info& other() const { return other_; }   // the last other interface listed

private:
    std::shared_ptr<CounterSource> source_;
    BootTimeSource bootTime_;
    std::vector<LinkCounters> links_; // reused between walks
    data_info wifi_{};
    data_info edge3G_{};
    data_info edge_{};
    data_info other_{};
    QDateTime updateDate_;
    QDateTime rebootDate_;
    std::atomic<quint64> cellInBytes_{0};
    std::atomic<quint64> cellOutBytes_{0};
    std::atomic<quint64> wifiInBytes_{0};
    std::atomic<quint64> wifiOutBytes_{0};
};

} // namespace quovan
