#include "usage/screens/HistoryDayCell.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/services/Strings.h"
#include "toolkit/ui/VazCellLayout.h"
#include "toolkit/ui/VazStringValue.h"
#include "usage/screens/DisplaySettings.h"

namespace quovan {

HistoryDayCell::HistoryDayCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    UIView* content = contentView();
    dateLabel = addCellLabel(content, 15, UIColor::blackColor(), NSTextAlignmentLeft, true);
    inCaption_ = addCellLabel(content, 12, UIColor::grayColor());
    inCaption_->setText(localizedString(QStringLiteral("In")));
    inLabel = addCellLabel(content, 13, UIColor::darkGrayColor());
    outCaption_ = addCellLabel(content, 12, UIColor::grayColor());
    outCaption_->setText(localizedString(QStringLiteral("Out")));
    outLabel = addCellLabel(content, 13, UIColor::darkGrayColor());
    totalCaption_ = addCellLabel(content, 12, UIColor::grayColor());
    totalCaption_->setText(localizedString(QStringLiteral("Total")));
    totalLabel = addCellLabel(content, 13, UIColor::darkGrayColor());
    for (UILabel* value : {inLabel.data(), outLabel.data(), totalLabel.data()})
        value->setAdjustsFontSizeToFitWidth(true);
}

HistoryDayCell* HistoryDayCell::updateWithObject(const DayUsageEntry& entry)
{
    const VazStringValue units = VazStringValue::initWithUnits(storedDisplayUnits());
    dateLabel->setText(DateFormatter(DateStyle::Short, DateStyle::Short).stringFromDate(entry.date));
    inLabel->setText(units.stringValueWithUnits(entry.usedIn));
    outLabel->setText(units.stringValueWithUnits(entry.usedOut));
    totalLabel->setText(units.stringValueWithUnits(entry.total));
    return this;
}

void HistoryDayCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const double m = 15;
    const double third = std::max(0.0, (b.width() - 2 * m) / 3);
    if (dateLabel)
        dateLabel->setFrame(CGRect(m, 4, std::max(0.0, b.width() - 2 * m), 22));
    const std::pair<UILabel*, UILabel*> columns[] = {{inCaption_, inLabel}, {outCaption_, outLabel}, {totalCaption_, totalLabel}};
    double x = m;
    for (const auto& [caption, value] : columns) {
        if (caption)
            caption->setFrame(CGRect(x, 28, 34, 20));
        if (value)
            value->setFrame(CGRect(x + 34, 28, std::max(0.0, third - 38), 20));
        x += third;
    }
}

} // namespace quovan
