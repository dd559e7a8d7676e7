#include "toolkit/ui/VazSwitchTableCell.h"

#include "toolkit/ui/VazCellLayout.h"

namespace quovan {

VazSwitchTableCell::VazSwitchTableCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    UIView* content = contentView();
    textLabel = addCellLabel(content, 17, UIColor::blackColor());
    detailTextLabel = addCellLabel(content, 13, UIColor::grayColor());
    valSwitch = new UISwitch();
    content->addSubview(valSwitch);
}

void VazSwitchTableCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    // Text above its detail, the switch at the right.
    const CGRect b = contentView()->bounds();
    const double m = 15;
    const CGSize sw = valSwitch ? valSwitch->sizeThatFits(b.size()) : CGSize();
    if (valSwitch)
        valSwitch->setFrame(CGRect(b.width() - m - sw.width(), (b.height() - sw.height()) / 2, sw.width(), sw.height()));
    const double textW = std::max(0.0, b.width() - 3 * m - sw.width());
    const bool detail = detailTextLabel && !detailTextLabel->text().isEmpty();
    if (textLabel)
        textLabel->setFrame(CGRect(m, 0, textW, detail ? b.height() * 0.6 : b.height()));
    if (detailTextLabel)
        detailTextLabel->setFrame(CGRect(m, b.height() * 0.55, textW, b.height() * 0.4));
}

} // namespace quovan
