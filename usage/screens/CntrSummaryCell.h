#pragma once
// A usage figure of the details screen: a heading, the date and time it
// counts from, and the bytes received, sent and in all.
#include "platform/ui/UITableViewCell.h"
#include "usage/screens/UsageRowLabels.h"

#include <QPointer>

namespace quovan {

class CntrSummaryCell : public UITableViewCell {
    Q_OBJECT
public:
    explicit CntrSummaryCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());

    QPointer<UIImageView> iconView;
    QPointer<UILabel> headingLabel, dateLabel, timeLabel, usageLabel, usageInLabel, usageOutLabel;

    void layoutSubviews() override;

private:
    UsageRowLabels labels_;
};

} // namespace quovan
