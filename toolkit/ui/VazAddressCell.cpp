#include "toolkit/ui/VazAddressCell.h"

#include "toolkit/ui/VazCellLayout.h"

namespace quovan {

VazAddressCell::VazAddressCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    UIView* content = contentView();
    addr1Label = addCellLabel(content, 17, UIColor::blackColor());
    addr2Label = addCellLabel(content, 15, UIColor::darkGrayColor());
    addr3Label = addCellLabel(content, 15, UIColor::darkGrayColor());
}

void VazAddressCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    layoutCellRows(contentView(), {{addr1Label, nullptr}, {addr2Label, nullptr}, {addr3Label, nullptr}});
}

void VazAddressCell::setAddress(const std::optional<QStringList>& lines)
{
    auto set = [](const QPointer<UILabel>& label, const QString& text) {
        if (label)
            label->setText(text);
    };
    set(addr1Label, QStringLiteral("Address Unknown"));
    set(addr3Label, QString());
    set(addr2Label, QString());
    if (!lines || lines->isEmpty())
        return;
    set(addr1Label, lines->at(0));
    if (lines->size() >= 2)
        set(addr2Label, lines->at(1));
    if (lines->size() >= 3)
        set(addr3Label, lines->at(2));
}

} // namespace quovan
