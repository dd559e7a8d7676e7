#pragma once
// The row of one user data counter: interface icon, name, start date and
// the bytes received, sent and in all.
#include "platform/ui/UITableViewCell.h"
#include "usage/screens/UsageRowLabels.h"

#include <QPointer>

namespace quovan {

class CntrSumCell : public UITableViewCell {
    Q_OBJECT
public:
    explicit CntrSumCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());

    QPointer<UIImageView> iconView;
    QPointer<UILabel> headingLabel, dateLabel, usageLabel, usageInLabel, usageOutLabel;

    void layoutSubviews() override;

private:
    UsageRowLabels labels_;
};

} // namespace quovan
