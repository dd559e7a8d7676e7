#pragma once
// A cell of up to three address lines.
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UILabel.h"
#include <QStringList>
#include <optional>
#include <QPointer>

namespace quovan {

class VazAddressCell : public UITableViewCell {
    Q_OBJECT
public:
    // The prototype's views in their default places; a screen may move them.
    explicit VazAddressCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());

    QPointer<UILabel> addr1Label, addr2Label, addr3Label;

    // "Address Unknown" for nil or no lines; further lines than three are ignored.
    void setAddress(const std::optional<QStringList>& lines);
    void layoutSubviews() override;
};

} // namespace quovan
