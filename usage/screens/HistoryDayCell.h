#pragma once
// One day of the day history: its start, and the bytes received and sent
// that day with the running total.
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"
#include "usage/model/DayHistory.h"

#include <QPointer>

namespace quovan {

class HistoryDayCell : public UITableViewCell {
    Q_OBJECT
public:
    explicit HistoryDayCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());

    QPointer<UILabel> dateLabel, inLabel, outLabel, totalLabel;

    HistoryDayCell* updateWithObject(const DayUsageEntry& entry);
    void layoutSubviews() override;

private:
    QPointer<UILabel> inCaption_, outCaption_, totalCaption_;
};

} // namespace quovan
