// Usage accounting of one interface: base, carry and the counters of the last
// sample in the interface's object-store row.
#include "usage/model/QuovanIfaModel.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "toolkit/net/VazInterfaceData.h"
#include "usage/model/PlistValues.h"
#include "usage/model/QuovanStore.h"
#include "usage/model/UsageArithmetic.h"

namespace quovan {

namespace {
constexpr const char* kCycleDate = "cycleDate";
constexpr const char* kCycleIn = "cycleInCount";
constexpr const char* kCycleOut = "cycleOutCount";
constexpr const char* kRebootIn = "rebootInCount";
constexpr const char* kRebootOut = "rebootOutCount";
constexpr const char* kCurrentDate = "currentDate";
constexpr const char* kCurrentIn = "currentInCount";
constexpr const char* kCurrentOut = "currentOutCount";
constexpr const char* kLastRunDate = "lastRunDate";
constexpr const char* kLastRunIn = "lastRunInCount";
constexpr const char* kLastRunOut = "lastRunOutCount";
} // namespace

QuovanIfaModel::QuovanIfaModel(int ifaType, const QDateTime& rebootDate)
    : ifaType_(ifaType)
    , sysRebootDate_(rebootDate)
    , context_(QuovanStore::context())
{
    const QString entity = ifaType_ == InterfaceCellular ? QStringLiteral("Cellular") : QStringLiteral("Wifi");
    if (context_) {
        FetchRequest request;
        request.entity = entity;
        QString error;
        const auto rows = context_->executeFetchRequest(request, &error);
        if (!rows)
            systemLog(QStringLiteral("Fetching %1 failed: %2").arg(entity, error));
        if (rows && !rows->empty()) {
            data_ = rows->front();
        } else {
            data_ = context_->insertNewObject(entity);
            // The first base. A failed read, or one that does not list the
            // interface, leaves it unset, and the first good sample sets it,
            // so that since-boot traffic is not counted.
            VazInterfaceData reader;
            const bool cell = ifaType_ == InterfaceCellular;
            if (reader.update() == 0 && interfaceListed(cell ? reader.edge3G() : reader.WIFI())) {
                setCount(kCycleIn, cell ? reader.cellInBytes() : reader.wifiInBytes());
                setCount(kCycleOut, cell ? reader.cellOutBytes() : reader.wifiOutBytes());
            }
        }
    }

    UserDefaults& defaults = UserDefaults::standard();
    if (const auto stored = defaults.dictionaryForKey(settingsKey())) {
        settings_ = *stored;
    } else {
        if (defaults.objectForKey(settingsKey()).isValid())
            systemLog(QStringLiteral("\"%1\" is not a dictionary; using the default settings").arg(settingsKey()));
        resetDefaults();
    }
    calcBillingCycleDates();
    if (!plistDate(settings_.value(BillCycleKey::ResetDate)) && end_.isValid()) {
        settings_.insert(BillCycleKey::ResetDate, end_);
        saveSettingsData();
    }
    scheduleBillingAlert();
}

std::optional<ByteCount> QuovanIfaModel::count(const char* key) const
{
    if (!data_)
        return std::nullopt;
    return plistCount(data_->valueForKey(QString::fromLatin1(key)));
}

void QuovanIfaModel::setCount(const char* key, ByteCount value)
{
    if (data_)
        data_->setValue(QVariant::fromValue<quint64>(value), QString::fromLatin1(key));
}

void QuovanIfaModel::setDate(const char* key, const QDateTime& value)
{
    if (data_)
        data_->setValue(value, QString::fromLatin1(key));
}

void QuovanIfaModel::save()
{
    QString error;
    if (context_ && !context_->save(&error))
        systemLog(QStringLiteral("Saving the usage store failed (kept for the next save): %1").arg(error));
}

bool QuovanIfaModel::updateWithInBytes(ByteCount in, ByteCount out)
{
    // A counter below its base or its last sample without a detected restart
    // started again (a missed restart, an interface that came back): keep what
    // was measured up to the last sample as carry and count on from zero.
    struct Direction {
        ByteCount counter;
        const char *base, *carry, *current;
    };
    for (const Direction& d : {Direction{in, kCycleIn, kRebootIn, kCurrentIn},
                               Direction{out, kCycleOut, kRebootOut, kCurrentOut}}) {
        if (!count(d.base)) {
            setCount(d.base, d.counter);
            continue;
        }
        const CounterDrop drop = counterDrop(d.counter, count(d.current), count(d.base), count(d.carry));
        if (drop.dropped) {
            setCount(d.carry, drop.carry);
            setCount(d.base, drop.base);
        }
    }
    inBytes_ = in;
    outBytes_ = out;
    haveSample_ = true;
    setCount(kCurrentIn, in);
    setCount(kCurrentOut, out);
    setDate(kCurrentDate, Clock::now());
    save();
    const bool rolled = checkForBillingUpdate();
    checkForNotifications();
    return rolled;
}

ByteCount QuovanIfaModel::cycleBytes(const char* baseKey, const char* carryKey, const char* currentKey,
                                     ByteCount counter)
{
    // Before this process's first sample (an interface not listed yet) the
    // last stored sample stands: it belongs to the same boot, or a restart
    // has set it to 0.
    bool have = haveSample_;
    if (!have) {
        if (const auto stored = count(currentKey)) {
            counter = *stored;
            have = true;
        }
    }
    const CycleUsage usage = cycleUsage(count(baseKey), count(carryKey), counter, have);
    if (usage.lowerBaseTo)
        setCount(baseKey, *usage.lowerBaseTo);
    return usage.bytes;
}

ByteCount QuovanIfaModel::inBytesForCycle()
{
    return cycleBytes(kCycleIn, kRebootIn, kCurrentIn, inBytes_);
}

ByteCount QuovanIfaModel::outBytesForCycle()
{
    return cycleBytes(kCycleOut, kRebootOut, kCurrentOut, outBytes_);
}

ByteCount QuovanIfaModel::totalBytesForCycle()
{
    return adjustmentForCycle().value_or(0) + inBytesForCycle() + outBytesForCycle();
}

ByteCount QuovanIfaModel::lastRunBytes(const char* lastKey, ByteCount counter)
{
    const LastRunUsage usage = lastRunUsage(count(lastKey), counter, haveSample_);
    if (usage.lowerLastTo)
        setCount(lastKey, *usage.lowerLastTo);
    return usage.bytes;
}

ByteCount QuovanIfaModel::inBytesSinceLastRun()
{
    return lastRunBytes(kLastRunIn, inBytes_);
}

ByteCount QuovanIfaModel::outBytesSinceLastRun()
{
    return lastRunBytes(kLastRunOut, outBytes_);
}

ByteCount QuovanIfaModel::totalBytesSinceLastRun()
{
    const ByteCount in = inBytesSinceLastRun();
    return totalSinceLastRun(in, outBytesSinceLastRun());
}

QDateTime QuovanIfaModel::dateSinceLastRun() const
{
    return data_ ? plistDate(data_->valueForKey(QString::fromLatin1(kLastRunDate))).value_or(QDateTime()) : QDateTime();
}

QDateTime QuovanIfaModel::dateForCycle() const
{
    return data_ ? plistDate(data_->valueForKey(QString::fromLatin1(kCycleDate))).value_or(QDateTime()) : QDateTime();
}

void QuovanIfaModel::deviceWasRebooted()
{
    const ByteCount carryIn = carryAtRestart(count(kCurrentIn), count(kCycleIn), count(kRebootIn));
    const ByteCount carryOut = carryAtRestart(count(kCurrentOut), count(kCycleOut), count(kRebootOut));
    const QDateTime now = Clock::now();
    setCount(kRebootIn, carryIn);
    setCount(kRebootOut, carryOut);
    setDate(kCycleDate, now);
    setCount(kCycleIn, 0);
    setCount(kCycleOut, 0);
    clearSampleAndLastRun(now);
    save();
}

void QuovanIfaModel::clearSampleAndLastRun(const QDateTime& now)
{
    setDate(kCurrentDate, now);
    setCount(kCurrentIn, 0);
    setCount(kCurrentOut, 0);
    setDate(kLastRunDate, now);
    setCount(kLastRunIn, 0);
    setCount(kLastRunOut, 0);
}

void QuovanIfaModel::updateLastRunInBytes(ByteCount in, ByteCount out)
{
    setCount(kLastRunIn, in);
    setCount(kLastRunOut, out);
    setDate(kLastRunDate, Clock::now());
    save();
}

void QuovanIfaModel::resetUsage()
{
    const QDateTime now = Clock::now();
    setDate(kCycleDate, now);
    if (haveSample_) {
        setCount(kCycleIn, inBytes_);
        setCount(kCycleOut, outBytes_);
    } else if (data_) {
        // No counter read yet: the first sample sets the base.
        data_->setValue(QVariant(), QString::fromLatin1(kCycleIn));
        data_->setValue(QVariant(), QString::fromLatin1(kCycleOut));
    }
    setCount(kRebootIn, 0);
    setCount(kRebootOut, 0);
    settings_.remove(BillCycleKey::Adjustment);
    saveSettingsData();
    clearSampleAndLastRun(now);
    save();
}

} // namespace quovan
