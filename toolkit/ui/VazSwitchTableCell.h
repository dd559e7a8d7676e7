#pragma once
// A cell of a text, a detail and a switch.
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISwitch.h"
#include <QPointer>

namespace quovan {

class VazSwitchTableCell : public UITableViewCell {
    Q_OBJECT
public:
    // The prototype's views in their default places; a screen may move them.
    explicit VazSwitchTableCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());

    QPointer<UILabel> textLabel, detailTextLabel;
    QPointer<UISwitch> valSwitch;
    void layoutSubviews() override;
};

} // namespace quovan
