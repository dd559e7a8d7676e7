#include "toolkit/net/VazInterfaceData.h"

#include "platform/foundation/Clock.h"

#include <QByteArray>
#include <cstring>
#include <new>

namespace quovan {

VazInterfaceData::VazInterfaceData() : VazInterfaceData(nullptr, {}) {}

VazInterfaceData::VazInterfaceData(std::shared_ptr<CounterSource> counters, BootTimeSource bootTime)
    : source_(std::move(counters)), bootTime_(std::move(bootTime))
{
    getRebootDate();
    updateInterfaceData();
}

int VazInterfaceData::update()
{
    const int result = updateInterfaceData();
    if (result != 0)
        return result;
    cellInBytes_ = edge3G_.ibytes;
    cellOutBytes_ = edge3G_.obytes;
    wifiInBytes_ = wifi_.ibytes;
    wifiOutBytes_ = wifi_.obytes;
    return 0;
}

namespace {

// The record's name: the interface name, "*" appended when it is down.
void fillName(data_info& record, const LinkCounters& link)
{
    const QByteArray name = link.name.toUtf8();
    const size_t room = sizeof record.name - 1 - (link.up ? 0 : 1);
    const size_t length = std::min(static_cast<size_t>(name.size()), room);
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, name.constData(), length);
    if (!link.up)
        record.name[length] = '*';
}

} // namespace

int VazInterfaceData::updateInterfaceData()
{
    const std::shared_ptr<CounterSource> source = source_ ? source_ : defaultCounterSource();
    int result;
    links_.clear(); // a scripted source may only append
    try {
        result = source->readLinks(links_);
    } catch (const std::bad_alloc&) {
        result = CounterNoMemory;
    }
    if (result != CounterReadOk)
        return result == CounterNoMemory ? CounterNoMemory : CounterQueryFailed;

    for (const LinkCounters& link : links_) {
        data_info filled{};
        fillName(filled, link);
        filled.opackets = link.txPackets;
        filled.ipackets = link.rxPackets;
        filled.obytes = link.txBytes;
        filled.ibytes = link.rxBytes;
        filled.oerrors = link.txErrors;
        filled.ierrors = link.rxErrors;
        filled.collisions = link.collisions;
        filled.mtu = link.mtu;
        filled.drops = static_cast<qint32>(link.txDropped);
        filled.timer = 0; // Linux keeps no interface watchdog timer

        // The compared lengths are those of the role names, so a down
        // interface ("en0*") still goes to its record.
        data_info* record = &other_;
        if (qstrnicmp(filled.name, "en0", 3) == 0)
            record = &wifi_;
        else if (qstrnicmp(filled.name, "pdp_ip0", 7) == 0)
            record = &edge3G_;
        else if (qstrnicmp(filled.name, "pdp_ip1", 7) == 0)
            record = &edge_;
        *record = filled;
    }
    updateDate_ = Clock::now();
    return CounterReadOk;
}

QDateTime VazInterfaceData::getRebootDate()
{
    const BootTimeSource source = bootTime_ ? bootTime_ : defaultBootTimeSource();
    const std::optional<qint64> seconds = source ? source() : std::nullopt;
    if (!seconds)
        return {};
    rebootDate_ = QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC);
    return rebootDate_;
}

} // namespace quovan
