#include "toolkit/ui/VazTraceNodeTableCell.h"

#include "toolkit/ui/VazCellLayout.h"

namespace quovan {

VazTraceNodeTableCell::VazTraceNodeTableCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    UIView* content = contentView();
    nodeNumLabel = addCellLabel(content, 20, UIColor::grayColor(), NSTextAlignmentCenter);
    image = new UIImageView(CGRect(0, 0, 24, 24));
    content->addSubview(image);
    textLabel = addCellLabel(content, 17, UIColor::blackColor());
    detailTopTextLabel = addCellLabel(content, 13, UIColor::grayColor(), NSTextAlignmentRight);
    detailTextLabel = addCellLabel(content, 13, UIColor::darkGrayColor());
    spinner = new UIActivityIndicatorView(UIActivityIndicatorViewStyleGray);
    content->addSubview(spinner);
}

void VazTraceNodeTableCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    // Number and icon at the left, name over address, the spinner at the right.
    const CGRect b = contentView()->bounds();
    const double m = 10, h = b.height();
    if (nodeNumLabel)
        nodeNumLabel->setFrame(CGRect(m, 0, 30, h));
    if (image)
        image->setFrame(CGRect(m + 34, (h - 24) / 2, 24, 24));
    const double x = m + 66, w = std::max(0.0, b.width() - x - m - 30);
    const auto [nameW, timeW] = splitRowWidth(textLabel, detailTopTextLabel, w, 0, 0.65);
    if (textLabel)
        textLabel->setFrame(CGRect(x, 2, nameW, h * 0.55));
    if (detailTopTextLabel)
        detailTopTextLabel->setFrame(CGRect(x + nameW, 2, timeW, h * 0.55));
    if (detailTextLabel)
        detailTextLabel->setFrame(CGRect(x, h * 0.55, w, h * 0.4));
    if (spinner)
        spinner->setFrame(CGRect(b.width() - m - 24, (h - 24) / 2, 24, 24));
}

} // namespace quovan
