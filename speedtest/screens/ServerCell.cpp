/*
 * Creates four labels once and places them in two lines on each layout pass: a text column on the
 * left and a fixed column for the distance and its unit on the right.
 */
#include "speedtest/screens/ServerCell.h"

#include "toolkit/ui/VazCellLayout.h"

namespace quovan {

ServerCell::ServerCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    UIView* content = contentView();
    loc = addCellLabel(content, 17, UIColor::blackColor(), NSTextAlignmentLeft, true);
    name = addCellLabel(content, 12, UIColor::grayColor());
    name->setText(QStringLiteral("NDT test server"));
    dist = addCellLabel(content, 20, UIColor::darkGrayColor(), NSTextAlignmentRight, true);
    units = addCellLabel(content, 12, UIColor::grayColor(), NSTextAlignmentRight);
}

void ServerCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const double m = 15, right = 80;
    // At a width of 320 the text gets 320 - 30 - 80 - 8 = 202 and ends at 217, 8 before the right
    // column at 225. Below 118 it is clamped to zero.
    const double textW = std::max(0.0, b.width() - 2 * m - right - 8);
    loc->setFrame(CGRect(m, 6, textW, 24));
    name->setFrame(CGRect(m, 32, textW, 18));
    dist->setFrame(CGRect(b.width() - m - right, 6, right, 26));
    units->setFrame(CGRect(b.width() - m - right, 32, right, 18));
}

} // namespace quovan
