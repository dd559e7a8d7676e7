#pragma once
// A cell of three byte counts: received, sent and in all.
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UILabel.h"
#include <QPointer>

namespace quovan {

class VazDataUsageCell : public UITableViewCell {
    Q_OBJECT
public:
    // The prototype's views in their default places; a screen may move them.
    explicit VazDataUsageCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());

    QPointer<UILabel> bytesInLabel, bytesOutLabel, bytesTotalLabel;
    void layoutSubviews() override;
};

} // namespace quovan
