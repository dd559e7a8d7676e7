#include "usage/model/QuovanCounterModel.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/services/NotificationCenter.h"
#include "platform/services/Strings.h"
#include "usage/model/InterfaceType.h"
#include "usage/model/PlistValues.h"
#include "usage/model/UsageArithmetic.h"

#include <QDir>
#include <QFile>
#include <utility>

namespace quovan {

namespace {
const QString kCounters = QStringLiteral("Counters");
const QString kInterface = QStringLiteral("interface");
const QString kName = QStringLiteral("name");
const QString kStartDate = QStringLiteral("start_date");
const QString kIn = QStringLiteral("in");
const QString kOut = QStringLiteral("out");
const QString kSavedIn = QStringLiteral("saved_in");
const QString kSavedOut = QStringLiteral("saved_out");
const QString kDisabled = QStringLiteral("disabled");
const QString kEndDate = QStringLiteral("end_date");
const QString kAlertOnEnd = QStringLiteral("alert_on_end");

bool isWifi(const QVariantMap& counter)
{
    return plistInt(counter.value(kInterface)) == InterfaceWifi;
}
} // namespace

QuovanCounterModel::QuovanCounterModel()
{
    load();
    unsaved_ = false; // as the file has it (or, without one, nothing to write yet)
    if (!counters_.empty()) {
        // Alerts of running counters are scheduled anew: the new handle
        // replaces the stored one, whose notification is cancelled, and the
        // file keeps the new one so that no notification is left orphaned.
        bool rescheduled = false;
        for (int i = 0; i < count(); ++i) {
            setSelected(i);
            const auto end = getEndDate();
            if (!getDisabled() && end && Clock::now() < *end && getAlertOnEndDate()) {
                setAlertOnEndDate(true);
                rescheduled = true;
            }
        }
        if (rescheduled)
            saveData();
        setSelected(0);
    }
}

QString QuovanCounterModel::filePath()
{
    return QDir(documentsDirectory()).filePath(QStringLiteral("Counters.plist"));
}

void QuovanCounterModel::keepAside(const QString& why)
{
    const QString path = filePath();
    QString aside = path + QStringLiteral(".bad");
    for (int n = 1; QFile::exists(aside); ++n)
        aside = path + QStringLiteral(".bad.%1").arg(n);
    // Moved, not copied: the next start must find the defaults, not the same
    // bad file to keep aside again.
    const bool kept = QFile::rename(path, aside);
    systemLog(QStringLiteral("Counters file %1 %2; %3").arg(path, why,
              kept ? QStringLiteral("kept as ") + aside : QStringLiteral("it could not be kept aside")));
}

void QuovanCounterModel::load()
{
    restoreDefaults();
    const QString path = filePath();
    if (!QFile::exists(path))
        return;
    QString error;
    const auto root = readPlistFile(path, &error);
    if (!root || root->typeId() != QMetaType::QVariantMap) {
        keepAside(root ? QStringLiteral("does not hold a dictionary") : QStringLiteral("cannot be read (") + error + ")");
        return;
    }
    QVariantMap map = root->toMap();
    const QVariant list = map.take(kCounters);
    meta_ = map;
    if (list.isValid() && list.typeId() != QMetaType::QVariantList) {
        keepAside(QStringLiteral("has no list of counters"));
        return;
    }
    int dropped = 0;
    for (const QVariant& item : list.toList()) {
        if (item.typeId() == QMetaType::QVariantMap)
            counters_.push_back(std::make_shared<QVariantMap>(item.toMap()));
        else
            ++dropped;
    }
    if (dropped) {
        keepAside(QStringLiteral("holds %1 entries that are not counters").arg(dropped));
        saveData(); // the counters that were read stay in the file
    }
}

void QuovanCounterModel::restoreDefaults()
{
    meta_ = QVariantMap();
    meta_.insert(QStringLiteral("Version"), 1.0);
    meta_.insert(QStringLiteral("Date"), Clock::now());
    counters_.clear();
    selected_.reset();
    unsaved_ = true;
}

QVariantMap QuovanCounterModel::data() const
{
    QVariantMap map = meta_;
    QVariantList list;
    for (const Counter& c : counters_)
        list.append(*c);
    map.insert(kCounters, list);
    return map;
}

bool QuovanCounterModel::saveData()
{
    meta_.insert(QStringLiteral("Date"), Clock::now());
    QString error;
    if (writePlistFile(filePath(), data(), &error)) {
        unsaved_ = false;
        return true;
    }
    systemLog(QStringLiteral("Writing the counters file failed: %1").arg(error));
    return false;
}

bool QuovanCounterModel::saveIfChanged()
{
    return !unsaved_ || saveData();
}

void QuovanCounterModel::resetAllData()
{
    restoreDefaults();
    saveData();
}

int QuovanCounterModel::countForIfaType(int ifaType) const
{
    int n = 0;
    for (const Counter& c : counters_)
        if (plistInt(c->value(kInterface)) == ifaType)
            ++n;
    return n;
}

std::optional<QVariantMap> QuovanCounterModel::addCounterForInterface(int ifaType)
{
    if (ifaType != InterfaceCellular && ifaType != InterfaceWifi)
        return std::nullopt;
    const bool wifi = ifaType == InterfaceWifi;
    auto counter = std::make_shared<QVariantMap>();
    counter->insert(kInterface, qint64(ifaType));
    counter->insert(kName, wifi ? QStringLiteral("New WiFi Counter") : QStringLiteral("New Cellular Counter"));
    counter->insert(kStartDate, Clock::now());
    if (const QVariant in = startCount(wifi, true); in.isValid())
        counter->insert(kIn, in);
    if (const QVariant out = startCount(wifi, false); out.isValid())
        counter->insert(kOut, out);
    counters_.push_back(counter);
    const auto added = setSelected(count() - 1);
    saveData();
    return added;
}

void QuovanCounterModel::deleteCounter()
{
    if (!selected_)
        return;
    if (index_ >= 0 && index_ < count()) {
        counters_.erase(counters_.begin() + index_);
        unsaved_ = true;
    }
}

std::optional<QVariantMap> QuovanCounterModel::setSelected(int position)
{
    if (unsigned(position) >= unsigned(count())) {
        selected_.reset();
        return std::nullopt;
    }
    index_ = position;
    selected_ = counters_[size_t(position)];
    bSelectedInterfaceIsWifi_ = isWifi(*selected_);
    return *selected_;
}

std::optional<QVariantMap> QuovanCounterModel::setSelectedForIfaType(int n, int ifaType)
{
    int seen = 0;
    for (int i = 0; i < count(); ++i) {
        if (plistInt(counters_[size_t(i)]->value(kInterface)) != ifaType)
            continue;
        if (seen++ == n) {
            index_ = i;
            selected_ = counters_[size_t(i)];
            bSelectedInterfaceIsWifi_ = ifaType == InterfaceWifi;
            return *selected_;
        }
    }
    selected_.reset();
    return std::nullopt;
}

QVariant QuovanCounterModel::get(const QString& key) const
{
    return selected_ ? selected_->value(key) : QVariant();
}

void QuovanCounterModel::set(const QString& key, const QVariant& value)
{
    if (!selected_)
        return;
    if (value.isValid())
        selected_->insert(key, value);
    else
        selected_->remove(key);
    unsaved_ = true;
}

std::optional<int> QuovanCounterModel::getInterfaceType() const { return plistInt(get(kInterface)); }
std::optional<QString> QuovanCounterModel::getName() const { return plistString(get(kName)); }
std::optional<QDateTime> QuovanCounterModel::getStartDate() const { return plistDate(get(kStartDate)); }
std::optional<ByteCount> QuovanCounterModel::getStartIn() const { return plistCount(get(kIn)); }
std::optional<ByteCount> QuovanCounterModel::getStartOut() const { return plistCount(get(kOut)); }
std::optional<ByteCount> QuovanCounterModel::getSavedIn() const { return plistCount(get(kSavedIn)); }
std::optional<ByteCount> QuovanCounterModel::getSavedOut() const { return plistCount(get(kSavedOut)); }
std::optional<QDateTime> QuovanCounterModel::getEndDate() const { return plistDate(get(kEndDate)); }
bool QuovanCounterModel::getDisabled() const { return plistBool(get(kDisabled)).value_or(false); }

std::optional<QByteArray> QuovanCounterModel::getAlertOnEndDate() const
{
    const auto handle = plistData(get(kAlertOnEnd));
    if (!handle || handle->isEmpty())
        return std::nullopt;
    return handle;
}

static QVariant optionalCount(std::optional<ByteCount> c) { return c ? countVariant(*c) : QVariant(); }

void QuovanCounterModel::setName(const std::optional<QString>& name) { set(kName, name ? QVariant(*name) : QVariant()); }
void QuovanCounterModel::setStartDate(const std::optional<QDateTime>& d) { set(kStartDate, d ? QVariant(*d) : QVariant()); }
void QuovanCounterModel::setStartIn(std::optional<ByteCount> c) { set(kIn, optionalCount(c)); }
void QuovanCounterModel::setStartOut(std::optional<ByteCount> c) { set(kOut, optionalCount(c)); }
void QuovanCounterModel::setSavedIn(std::optional<ByteCount> c) { set(kSavedIn, optionalCount(c)); }
void QuovanCounterModel::setSavedOut(std::optional<ByteCount> c) { set(kSavedOut, optionalCount(c)); }
void QuovanCounterModel::setEndDate(const std::optional<QDateTime>& d) { set(kEndDate, d ? QVariant(*d) : QVariant()); }

void QuovanCounterModel::setAlertOnEndDate(bool on)
{
    if (!selected_)
        return;
    NotificationCenter& center = NotificationCenter::shared();
    if (const auto handle = getAlertOnEndDate())
        center.cancelLocalNotification(*handle);
    const auto end = getEndDate();
    if (!on || !end) {
        set(kAlertOnEnd, QVariant());
        return;
    }
    LocalNotification n;
    // The name is the user's text: it goes in as plain text, never as a format.
    n.alertBody = QStringLiteral("The Data Counter labeled (") + getName().value_or(QString())
                  + QStringLiteral(") has reached the time limit.\n\nPlease open ") + applicationDisplayName()
                  + QStringLiteral(" to get results.");
    n.alertAction = QStringLiteral("Open");
    n.fireDate = *end;
    set(kAlertOnEnd, center.scheduleLocalNotification(n));
}

void QuovanCounterModel::setDisabled(bool disabled, bool endAlert)
{
    if (!selected_)
        return;
    if (disabled) {
        // An unknown usage (base above the count) keeps the saved value it had.
        const ByteCount in = usedIn();
        const ByteCount out = usedOut();
        if (in != UnknownByteCount)
            set(kSavedIn, countVariant(in));
        if (out != UnknownByteCount)
            set(kSavedOut, countVariant(out));
        set(kDisabled, true);
        if (const auto handle = getAlertOnEndDate())
            NotificationCenter::shared().cancelLocalNotification(*handle);
        return;
    }
    if (getDisabled()) {
        set(kIn, startCount(bSelectedInterfaceIsWifi_, true));
        set(kOut, startCount(bSelectedInterfaceIsWifi_, false));
    }
    set(kDisabled, false);
    if (endAlert)
        setAlertOnEndDate(true);
}

ByteCount QuovanCounterModel::currentCount(bool wifi, bool in) const
{
    if (wifi)
        return in ? wifiInBytes_ : wifiOutBytes_;
    return in ? cellInBytes_ : cellOutBytes_;
}

QVariant QuovanCounterModel::startCount(bool wifi, bool in) const
{
    // Before the interface's first count the base is left for that count to set.
    return (wifi ? wifiFed_ : cellFed_) ? countVariant(currentCount(wifi, in)) : QVariant();
}

bool QuovanCounterModel::setMissingBases(bool wifi, ByteCount in, ByteCount out)
{
    bool changed = false;
    for (const Counter& c : counters_) {
        if (isWifi(*c) != wifi || plistBool(c->value(kDisabled)).value_or(false))
            continue;
        for (const auto& [key, count] : {std::pair{&kIn, in}, std::pair{&kOut, out}}) {
            if (!plistCount(c->value(*key))) {
                c->insert(*key, countVariant(count));
                changed = true;
            }
        }
    }
    return changed;
}

ByteCount QuovanCounterModel::used(const QString& baseKey, const QString& savedKey, bool in) const
{
    if (!selected_)
        return 0;
    ByteCount measured = 0;
    const auto base = plistCount(get(baseKey));
    if (!getDisabled() && base) {
        const ByteCount current = currentCount(bSelectedInterfaceIsWifi_, in);
        if (current < *base)
            return UnknownByteCount;
        measured = current - *base;
    }
    return measured + plistCount(get(savedKey)).value_or(0);
}

ByteCount QuovanCounterModel::usedIn() const { return used(kIn, kSavedIn, true); }
ByteCount QuovanCounterModel::usedOut() const { return used(kOut, kSavedOut, false); }

ByteCount QuovanCounterModel::usedTotal() const
{
    const ByteCount in = usedIn();
    const ByteCount out = usedOut();
    if (in == UnknownByteCount || out == UnknownByteCount)
        return UnknownByteCount;
    return in + out;
}

void QuovanCounterModel::resetCounter()
{
    if (!selected_)
        return;
    set(kStartDate, Clock::now());
    set(kIn, startCount(bSelectedInterfaceIsWifi_, true));
    set(kOut, startCount(bSelectedInterfaceIsWifi_, false));
    set(kSavedIn, qint64(0));
    set(kSavedOut, qint64(0));
    saveData();
}

void QuovanCounterModel::deviceWasRebooted(const QDateTime& bootTime)
{
    for (int i = 0; i < count(); ++i) {
        setSelected(i);
        set(kStartDate, bootTime.isValid() ? QVariant(bootTime) : QVariant(Clock::now()));
        set(kIn, qint64(0));
        set(kOut, qint64(0));
        // A frozen counter keeps the usage it was frozen with.
        if (!getDisabled()) {
            set(kSavedIn, QVariant());
            set(kSavedOut, QVariant());
        }
    }
    // The kernel counts start again from zero: the last sample says nothing now.
    cellFed_ = wifiFed_ = false;
    cellInBytes_ = cellOutBytes_ = wifiInBytes_ = wifiOutBytes_ = 0;
    saveData();
}

bool QuovanCounterModel::rebaseDroppedCounters(bool wifi, ByteCount in, ByteCount out)
{
    bool changed = false;
    // A count below a running counter's base (or below the last sample)
    // without a detected restart started again: carry what was counted up to
    // the last sample into the saved usage and count on from zero.
    const bool fed = wifi ? wifiFed_ : cellFed_;
    for (const Counter& c : counters_) {
        if (isWifi(*c) != wifi || plistBool(c->value(kDisabled)).value_or(false))
            continue;
        struct Direction {
            ByteCount now, last;
            const QString &base, &saved;
        };
        for (const Direction& d : {Direction{in, currentCount(wifi, true), kIn, kSavedIn},
                                   Direction{out, currentCount(wifi, false), kOut, kSavedOut}}) {
            const auto base = plistCount(c->value(d.base));
            const CounterDrop drop = counterDrop(d.now, fed ? std::optional(d.last) : std::nullopt, base,
                                                 plistCount(c->value(d.saved)));
            if (!drop.dropped || !base)
                continue;
            c->insert(d.saved, countVariant(drop.carry));
            c->insert(d.base, countVariant(drop.base));
            changed = true;
        }
    }
    return changed;
}

void QuovanCounterModel::updateCellWithInBytes(ByteCount in, ByteCount out)
{
    const bool rebased = rebaseDroppedCounters(false, in, out);
    const bool based = setMissingBases(false, in, out);
    cellInBytes_ = in;
    cellOutBytes_ = out;
    cellFed_ = true;
    // A base kept only in memory would be set again by the next start's first
    // count, and the traffic in between lost.
    if (rebased || based)
        saveData();
}

void QuovanCounterModel::updateWifiWithInBytes(ByteCount in, ByteCount out)
{
    const bool rebased = rebaseDroppedCounters(true, in, out);
    const bool based = setMissingBases(true, in, out);
    wifiInBytes_ = in;
    wifiOutBytes_ = out;
    wifiFed_ = true;
    const bool frozen = freezeEndedCounters();
    if (rebased || based || frozen)
        saveData();
}

void QuovanCounterModel::expireCounters()
{
    if (freezeEndedCounters())
        saveData();
}

bool QuovanCounterModel::freezeEndedCounters()
{
    // Written by the caller: a freeze only in memory would be done again at
    // the next start, over the traffic since the end.
    bool frozen = false;
    const QDateTime now = Clock::now();
    for (int i = 0; i < count(); ++i) {
        const auto end = plistDate(counters_[size_t(i)]->value(kEndDate));
        if (!end || now.msecsTo(*end) > 0)
            continue;
        const Counter keptSelected = selected_;
        const int keptIndex = index_;
        const bool keptWifi = bSelectedInterfaceIsWifi_;
        setSelected(i);
        setDisabled(true, false);
        setEndDate(std::nullopt);
        selected_ = keptSelected;
        index_ = keptIndex;
        bSelectedInterfaceIsWifi_ = keptWifi;
        frozen = true;
    }
    return frozen;
}

} // namespace quovan
