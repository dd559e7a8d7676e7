#include "usage/screens/CntrSumCell.h"

#include "platform/services/Strings.h"

namespace quovan {

namespace {

UILabel* label(UIView* parent, double size, bool bold, const QColor& color, int alignment = NSTextAlignmentLeft)
{
    auto* l = new UILabel();
    l->setFont(bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size));
    l->setTextColor(color);
    l->setTextAlignment(alignment);
    parent->addSubview(l);
    return l;
}

} // namespace

CntrSumCell::CntrSumCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(UITableViewCellSelectionStyleGray);
    UIView* content = contentView();
    iconView = new UIImageView(CGRect(0, 0, 32, 32));
    content->addSubview(iconView);
    headingLabel = label(content, 18, true, UIColor::blackColor());
    dateLabel = label(content, 13, false, UIColor::grayColor());
    usageLabel = label(content, 22, true, UIColor::blackColor(), NSTextAlignmentRight);
    inCaption_ = label(content, 13, false, UIColor::grayColor());
    inCaption_->setText(localizedString(QStringLiteral("In")));
    usageInLabel = label(content, 15, false, UIColor::darkGrayColor());
    outCaption_ = label(content, 13, false, UIColor::grayColor());
    outCaption_->setText(localizedString(QStringLiteral("Out")));
    usageOutLabel = label(content, 15, false, UIColor::darkGrayColor());
}

void CntrSumCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const double w = b.width();
    const double m = 12;
    if (iconView)
        iconView->setFrame(CGRect(m, m, 32, 32));
    if (headingLabel)
        headingLabel->setFrame(CGRect(m + 40, m - 2, w * 0.6 - m - 40, 22));
    if (dateLabel)
        dateLabel->setFrame(CGRect(m + 40, m + 20, w * 0.6 - m - 40, 18));
    if (usageLabel)
        usageLabel->setFrame(CGRect(w * 0.6, m, w * 0.4 - m, 32));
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
