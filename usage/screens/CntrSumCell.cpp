#include "usage/screens/CntrSumCell.h"

#include <algorithm>

namespace quovan {

CntrSumCell::CntrSumCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(UITableViewCellSelectionStyleGray);
    labels_ = UsageRowLabels::add(contentView(), 18, 22);
    labels_.assignTo(*this);
    // A long name gives up some size before it is cut.
    headingLabel->setAdjustsFontSizeToFitWidth(true);
    headingLabel->setMinimumScaleFactor(0.7);
    usageLabel->setMinimumScaleFactor(0.7);
}

void CntrSumCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const double w = b.width();
    const double m = 12;
    if (iconView)
        iconView->setFrame(CGRect(m, m, 32, 32));
    // The usage takes the width its text needs (within bounds); the name the rest.
    const double usageW = usageLabel ? std::clamp(usageLabel->sizeThatFits(CGSize()).width() + 2, w * 0.3, w * 0.5 - m) : 0;
    const double nameW = std::max(0.0, w - m - usageW - 8 - (m + 40));
    if (headingLabel)
        headingLabel->setFrame(CGRect(m + 40, m - 2, nameW, 22));
    if (dateLabel)
        dateLabel->setFrame(CGRect(m + 40, m + 20, nameW, 18));
    if (usageLabel)
        usageLabel->setFrame(CGRect(w - m - usageW, m, usageW, 32));
    labels_.layoutInOut(w, m, m + 48);
}

} // namespace quovan
