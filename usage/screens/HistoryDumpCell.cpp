#include "usage/screens/HistoryDumpCell.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/services/Strings.h"
#include "toolkit/ui/VazCellLayout.h"
#include "toolkit/ui/VazStringValue.h"
#include "usage/model/PlistValues.h"

namespace quovan {

namespace {

// A count of the row; absent or of another type reads as 0.
quint64 countOf(const ManagedObject* row, const QString& key)
{
    return row ? plistCount(row->valueForKey(key)).value_or(0) : 0;
}

double degreesOf(const ManagedObject& row, const QString& key)
{
    const QVariant v = row.valueForKey(key);
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && v.typeId() != QMetaType::QString ? d : 0.0;
}

} // namespace

HistoryDumpCell::HistoryDumpCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    UIView* content = contentView();
    dateStampLabel = addCellLabel(content, 15, UIColor::blackColor(), NSTextAlignmentLeft, true);
    for (const char* caption : {"Cell In", "Cell Out", "WiFi In", "WiFi Out", "Location", "Reboot"}) {
        UILabel* c = addCellLabel(content, 12, UIColor::grayColor());
        c->setText(localizedString(QString::fromUtf8(caption)));
        captions_.push_back(c);
    }
    for (QPointer<UILabel>* value : {&cellInLabel, &cellOutLabel, &wifiInLabel, &wifiOutLabel, &locationLabel, &rebootLabel}) {
        *value = addCellLabel(content, 12, UIColor::darkGrayColor());
        // A count that fell wraps round to twenty digits: shrink, never cut.
        (*value)->setAdjustsFontSizeToFitWidth(true);
    }
}

HistoryDumpCell* HistoryDumpCell::updateWithObject(const ManagedObject& item, const ManagedObject* prevItem)
{
    const VazStringValue kilobytes = VazStringValue::initWithUnits(DisplayUnitsKilobytes);
    const DateFormatter dates(DateStyle::Short, DateStyle::Short);
    dateStampLabel->setText(dates.stringFromDate(plistDate(item.valueForKey(QStringLiteral("timeStamp"))).value_or(QDateTime())));
    const std::pair<QPointer<UILabel>*, const char*> counts[] = {
        {&cellInLabel, "CellIn"}, {&cellOutLabel, "CellOut"}, {&wifiInLabel, "WifiIn"}, {&wifiOutLabel, "WifiOut"}};
    for (const auto& [label, key] : counts) {
        const quint64 count = countOf(&item, QString::fromLatin1(key));
        // Printed as signed, as stored; the growth wraps modulo 2^64 when a count fell.
        const quint64 growth = count - countOf(prevItem, QString::fromLatin1(key));
        (*label)->setText(QStringLiteral("%1 (%2)").arg(qint64(count)).arg(kilobytes.stringValueWithUnits(growth)));
    }
    locationLabel->setText(QString::asprintf("%f %f", degreesOf(item, QStringLiteral("latitude")),
                                             degreesOf(item, QStringLiteral("longitude"))));
    rebootLabel->setText(dates.stringFromDate(plistDate(item.valueForKey(QStringLiteral("rebootDate"))).value_or(QDateTime())));
    return this;
}

void HistoryDumpCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const double m = 15, captionW = 64, lineH = 20;
    if (dateStampLabel)
        dateStampLabel->setFrame(CGRect(m, 6, std::max(0.0, b.width() - 2 * m), 22));
    const QPointer<UILabel> values[] = {cellInLabel, cellOutLabel, wifiInLabel, wifiOutLabel, locationLabel, rebootLabel};
    double y = 30;
    for (size_t i = 0; i < captions_.size(); ++i, y += lineH) {
        if (captions_[i])
            captions_[i]->setFrame(CGRect(m, y, captionW, lineH));
        if (values[i])
            values[i]->setFrame(CGRect(m + captionW, y, std::max(0.0, b.width() - 2 * m - captionW), lineH));
    }
}

} // namespace quovan
