#include "usage/screens/CntrSummaryCell.h"

#include "platform/services/Strings.h"
#include "toolkit/ui/VazCellLayout.h"

namespace quovan {

CntrSummaryCell::CntrSummaryCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    UIView* content = contentView();
    iconView = new UIImageView(CGRect(0, 0, 32, 32));
    content->addSubview(iconView);
    headingLabel = addCellLabel(content, 17, UIColor::blackColor(), NSTextAlignmentLeft, true);
    dateLabel = addCellLabel(content, 13, UIColor::grayColor());
    timeLabel = addCellLabel(content, 13, UIColor::grayColor());
    usageLabel = addCellLabel(content, 20, UIColor::blackColor(), NSTextAlignmentRight, true);
    usageLabel->setAdjustsFontSizeToFitWidth(true);
    inCaption_ = addCellLabel(content, 13, UIColor::grayColor());
    inCaption_->setText(localizedString(QStringLiteral("In")));
    usageInLabel = addCellLabel(content, 15, UIColor::darkGrayColor());
    outCaption_ = addCellLabel(content, 13, UIColor::grayColor());
    outCaption_->setText(localizedString(QStringLiteral("Out")));
    usageOutLabel = addCellLabel(content, 15, UIColor::darkGrayColor());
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
    const double rowY = 4 * s + 46 * s;
    const double half = std::max(0.0, (w - 2 * m) / 2);
    if (inCaption_)
        inCaption_->setFrame(CGRect(m, rowY, 30, 22));
    if (usageInLabel)
        usageInLabel->setFrame(CGRect(m + 30, rowY, std::max(0.0, half - 30), 22));
    if (outCaption_)
        outCaption_->setFrame(CGRect(m + half, rowY, 34, 22));
    if (usageOutLabel)
        usageOutLabel->setFrame(CGRect(m + half + 34, rowY, std::max(0.0, half - 34), 22));
}

} // namespace quovan
