#include "toolkit/ui/VazTableCell.h"

#include "toolkit/ui/VazCellLayout.h"

namespace quovan {

VazTableCell::VazTableCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    UIView* content = contentView();
    textLabel = addCellLabel(content, 17, UIColor::blackColor());
    detailTextLabel = addCellLabel(content, 17, UIColor::grayColor(), NSTextAlignmentRight);
    text2Label = addCellLabel(content, 15, UIColor::blackColor());
    detail2TextLabel = addCellLabel(content, 15, UIColor::grayColor(), NSTextAlignmentRight);
}

void VazTableCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    layoutCellRows(contentView(), {{textLabel, detailTextLabel}, {text2Label, detail2TextLabel}});
}

} // namespace quovan
