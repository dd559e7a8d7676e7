#include "usage/screens/CntrSumCell.h"

#include "platform/services/Strings.h"
#include "toolkit/ui/VazCellLayout.h"

#include <algorithm>

namespace quovan {


CntrSumCell::CntrSumCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(UITableViewCellSelectionStyleGray);
    UIView* content = contentView();
    iconView = new UIImageView(CGRect(0, 0, 32, 32));
    content->addSubview(iconView);
    headingLabel = addCellLabel(content, 18, UIColor::blackColor(), NSTextAlignmentLeft, true);
    // A long name gives up some size before it is cut.
    headingLabel->setAdjustsFontSizeToFitWidth(true);
    headingLabel->setMinimumScaleFactor(0.7);
    dateLabel = addCellLabel(content, 13, UIColor::grayColor());
    usageLabel = addCellLabel(content, 22, UIColor::blackColor(), NSTextAlignmentRight, true);
    usageLabel->setAdjustsFontSizeToFitWidth(true);
    usageLabel->setMinimumScaleFactor(0.7);
    inCaption_ = addCellLabel(content, 13, UIColor::grayColor());
    inCaption_->setText(localizedString(QStringLiteral("In")));
    usageInLabel = addCellLabel(content, 15, UIColor::darkGrayColor());
    outCaption_ = addCellLabel(content, 13, UIColor::grayColor());
    outCaption_->setText(localizedString(QStringLiteral("Out")));
    usageOutLabel = addCellLabel(content, 15, UIColor::darkGrayColor());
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
    const double rowY = m + 48;
    const double half = (w - 2 * m) / 2;
    if (inCaption_)
        inCaption_->setFrame(CGRect(m, rowY, 30, 22));
    if (usageInLabel)
        usageInLabel->setFrame(CGRect(m + 30, rowY, half - 30, 22));
    if (outCaption_)
        outCaption_->setFrame(CGRect(m + half, rowY, 34, 22));
    if (usageOutLabel)
        usageOutLabel->setFrame(CGRect(m + half + 34, rowY, half - 34, 22));
}

} // namespace quovan
