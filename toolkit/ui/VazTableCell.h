#pragma once
// A cell of two label pairs: text and detail, then a second text and detail.
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UILabel.h"
#include <QPointer>

namespace quovan {

class VazTableCell : public UITableViewCell {
    Q_OBJECT
public:
    // The prototype's views in their default places; a screen may move them.
    explicit VazTableCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());

    // Outlets (the cell's view tree owns the labels); textLabel and
    // detailTextLabel take the place of the built-in labels.
    QPointer<UILabel> textLabel, detailTextLabel, text2Label, detail2TextLabel;
    void layoutSubviews() override;
};

} // namespace quovan
