#include "toolkit/ui/VazTextFieldCell.h"

#include "toolkit/ui/VazCellLayout.h"

namespace quovan {

VazTextFieldCell::VazTextFieldCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    UIView* content = contentView();
    textLabel = addCellLabel(content, 17, UIColor::blackColor());
    textField = new UITextField();
    content->addSubview(textField);
}

void VazTextFieldCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    layoutCellRows(contentView(), {{textLabel, textField}}, 0.4);
}

} // namespace quovan
