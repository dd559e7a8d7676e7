#pragma once
// The details screen's first row: the interface's icon and the cycle's
// usage in all, sent and received.
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <QPointer>

namespace quovan {

class DataUsageCell : public UITableViewCell {
    Q_OBJECT
public:
    explicit DataUsageCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());

    QPointer<UIImageView> image;
    QPointer<UILabel> usageLabel, sentLabel, rcvdLabel;

    void layoutSubviews() override;
};

} // namespace quovan
