#include "usage/screens/CntrSummaryCell.h"

#include "toolkit/ui/VazCellLayout.h"

#include <algorithm>

namespace quovan {

CntrSummaryCell::CntrSummaryCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    labels_ = UsageRowLabels::add(contentView(), 17, 20);
    labels_.assignTo(*this);
    // A narrow window leaves "Since Device Reboot" less than its width.
    headingLabel->setAdjustsFontSizeToFitWidth(true);
    headingLabel->setMinimumScaleFactor(0.7);
    timeLabel = addCellLabel(contentView(), 13, UIColor::grayColor());
}

void CntrSummaryCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const double s = b.height() >= 95 ? 1.25 : 1.0; // the tablet's taller row
    const double w = b.width();
    const double m = 12;
    const double textX = m + 40;
    const double usageW = 130;
    const double textW = std::max(0.0, w - textX - usageW - m);
    if (iconView)
        iconView->setFrame(CGRect(m, 8 * s, 32, 32));
    if (headingLabel)
        headingLabel->setFrame(CGRect(textX, 4 * s, textW, 22));
    const double dateW = std::min(textW * 0.5, 120.0);
    if (dateLabel)
        dateLabel->setFrame(CGRect(textX, 4 * s + 24, std::max(0.0, dateW - 4), 18));
    if (timeLabel)
        timeLabel->setFrame(CGRect(textX + dateW, 4 * s + 24, std::max(0.0, textW - dateW), 18));
    if (usageLabel)
        usageLabel->setFrame(CGRect(w - m - usageW, 6 * s, usageW, 30));
    labels_.layoutInOut(w, m, 4 * s + 46 * s);
}

} // namespace quovan
