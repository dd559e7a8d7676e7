#pragma once
// The two label pairs of VazTableCell, its detail labels copyable with a tap.
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UILabel.h"
#include "toolkit/ui/VazCopyLabel.h"
#include <QPointer>

namespace quovan {

class VazCopyTableCell : public UITableViewCell {
    Q_OBJECT
public:
    // The prototype's views in their default places; a screen may move them.
    explicit VazCopyTableCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());

    QPointer<UILabel> textLabel;
    QPointer<VazCopyLabel> detailTextLabel;
    QPointer<UILabel> text2Label;
    QPointer<VazCopyLabel> detail2TextLabel;
    void layoutSubviews() override;
};

} // namespace quovan
