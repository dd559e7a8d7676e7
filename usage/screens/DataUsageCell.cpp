#include "usage/screens/DataUsageCell.h"

#include "toolkit/ui/VazCellLayout.h"

namespace quovan {

DataUsageCell::DataUsageCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    UIView* content = contentView();
    image = new UIImageView(CGRect(0, 0, 48, 48));
    content->addSubview(image);
    usageLabel = addCellLabel(content, 30, UIColor::blackColor(), NSTextAlignmentLeft, true);
    sentLabel = addCellLabel(content, 15, UIColor::darkGrayColor());
    rcvdLabel = addCellLabel(content, 15, UIColor::darkGrayColor());
}

void DataUsageCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const double s = b.height() >= 115 ? 1.2 : 1.0; // the tablet's taller row
    const double m = 14 * s;
    const double left = m + 48 + m;
    const double w = std::max(0.0, b.width() - left - m);
    if (image)
        image->setFrame(CGRect(m, (b.height() - 48) / 2, 48, 48));
    if (usageLabel)
        usageLabel->setFrame(CGRect(left, 8 * s, w, 40 * s));
    if (sentLabel)
        sentLabel->setFrame(CGRect(left, 50 * s, w, 20 * s));
    if (rcvdLabel)
        rcvdLabel->setFrame(CGRect(left, 72 * s, w, 20 * s));
}

} // namespace quovan
