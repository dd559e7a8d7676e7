#include "speedtest/engine/TarvikHistory.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "speedtest/engine/SpeedTestResult.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace quovan {

namespace {

// Running low, high and mean of one value; the mean counts only the records
// that carry the value.
struct Statistic {
    float avg = 0;
    float low = 0;
    float high = 0;
    int count = 0;

    void take(float v)
    {
        avg = (v + avg * float(count)) / float(count + 1);
        if (low == 0 || v < low)
            low = v;
        if (v > high)
            high = v;
        ++count;
    }
};

// -1, 0, 1, or nullopt when the two cannot be compared.
std::optional<int> compareValues(const QVariant& a, const QVariant& b)
{
    if (SpeedTestResult::isNumber(a) && SpeedTestResult::isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        const int c = QString::compare(a.toString(), b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return std::nullopt;
}

// The list of a write that failed (a full disk), by file: it is newer than
// the file, so the next object starts from it and its write tries again.
struct Unsaved {
    QString path;
    QVariantList list;
};
std::optional<Unsaved>& unsaved()
{
    static std::optional<Unsaved> pending;
    return pending;
}

} // namespace

TarvikHistory::TarvikHistory()
{
    reload();
}

QString TarvikHistory::filePath()
{
    return QDir(documentsDirectory()).filePath(kFileName);
}

const std::optional<QVariantList>& TarvikHistory::reload()
{
    history_.reset();
    unreadableFile_ = false;
    const QString path = filePath();
    if (unsaved() && unsaved()->path == path) {
        history_ = unsaved()->list;
        return history_;
    }
    if (!QFileInfo::exists(path))
        return history_;
    QString error;
    const std::optional<QVariant> root = readPlistFile(path, &error);
    if (!root || root->typeId() != QMetaType::QVariantList) {
        unreadableFile_ = true;
        systemLog(QStringLiteral("history file unreadable, a new one will replace it: %1")
                      .arg(error.isEmpty() ? QStringLiteral("root is not an array") : error));
        return history_;
    }
    QVariantList records;
    for (const QVariant& item : root->toList())
        if (item.typeId() == QMetaType::QVariantMap)
            records.append(item);
    history_ = records;
    return history_;
}

void TarvikHistory::write()
{
    QString error;
    const QString path = filePath();
    if (writePlistFile(path, *history_, &error)) {
        unsaved().reset();
        return;
    }
    unsaved() = Unsaved{path, *history_};
    systemLog(QStringLiteral("history file not written: %1").arg(error));
}

int TarvikHistory::addItem(const QVariantMap& record)
{
    if (!history_) {
        history_ = QVariantList();
        if (unreadableFile_) {
            const QString bad = filePath() + QStringLiteral(".bad");
            QFile::remove(bad);
            QFile::rename(filePath(), bad);
            unreadableFile_ = false;
        }
    } else {
        while (history_->size() >= kMaxItems)
            history_->removeLast();
    }
    history_->prepend(record);
    write();
    return int(history_->size());
}

bool TarvikHistory::deleteItem(const QVariantMap& record)
{
    const auto when = SpeedTestResult::date(record, SpeedTestResult::kTestDate);
    if (!when || !history_)
        return false;
    // The file keeps dates to the second only: compare whole seconds.
    const qint64 seconds = when->toSecsSinceEpoch();
    for (int i = 0; i < history_->size(); ++i) {
        const auto stored = SpeedTestResult::date(history_->at(i).toMap(), SpeedTestResult::kTestDate);
        if (stored && stored->toSecsSinceEpoch() == seconds) {
            history_->removeAt(i);
            write();
            return true;
        }
    }
    return false;
}

std::optional<QVariantList> TarvikHistory::getItemsSorted(const QString& key) const
{
    if (!history_ || key.isEmpty())
        return history_;
    QVariantList sorted = *history_;
    const bool ascending = key == SpeedTestResult::kTestName;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QVariant& a, const QVariant& b) {
        const QVariant x = a.toMap().value(key), y = b.toMap().value(key);
        const bool xOk = x.isValid(), yOk = y.isValid();
        if (xOk != yOk)
            return xOk;
        const auto c = compareValues(x, y);
        if (!c)
            return false;
        return ascending ? *c < 0 : *c > 0;
    });
    return sorted;
}

std::optional<QVariantMap> TarvikHistory::getStats(int ifa, const std::optional<QString>& netName) const
{
    if (!history_ || history_->isEmpty())
        return std::nullopt;
    QStringList networks;
    int selected = -1;
    int taken = 0;
    Statistic ping, upload, download, hops;

    for (const QVariant& item : *history_) {
        const QVariantMap record = item.toMap();
        const auto recordIfa = SpeedTestResult::integer(record, SpeedTestResult::kInterface);
        if (!recordIfa || *recordIfa != ifa)
            continue;
        const QString name = SpeedTestResult::string(record, SpeedTestResult::kTestName).value_or(kUnknownNetwork);
        if (!networks.contains(name)) {
            networks.append(name);
            if (netName && *netName == name)
                selected = int(networks.size()) - 1;
        }
        if (netName && *netName != name)
            continue;
        if (auto v = SpeedTestResult::number(record, SpeedTestResult::kPing))
            ping.take(float(*v));
        if (auto v = SpeedTestResult::number(record, SpeedTestResult::kUploadRate))
            upload.take(float(*v));
        if (auto v = SpeedTestResult::number(record, SpeedTestResult::kDownloadRate))
            download.take(float(*v));
        if (auto v = SpeedTestResult::number(record, SpeedTestResult::kHops))
            hops.take(float(*v));
        ++taken;
    }
    if (taken == 0)
        return std::nullopt;
    if (selected == -1 && networks.size() < 2)
        selected = 0;

    QVariantMap stats;
    stats.insert(QStringLiteral("stats_type"), 0);
    stats.insert(QStringLiteral("interface"), ifa);
    stats.insert(QStringLiteral("total_tests"), taken);
    stats.insert(QStringLiteral("networks"), QVariant(networks).toList());
    stats.insert(QStringLiteral("selected_net"), selected);
    const std::pair<const char*, const Statistic*> values[] = {
        {"ping", &ping}, {"upload", &upload}, {"download", &download}, {"trace", &hops}};
    for (const auto& [suffix, s] : values) {
        stats.insert(QStringLiteral("avg_") + QLatin1String(suffix), s->avg);
        stats.insert(QStringLiteral("low_") + QLatin1String(suffix), s->low);
        stats.insert(QStringLiteral("high_") + QLatin1String(suffix), s->high);
    }
    return stats;
}

} // namespace quovan
