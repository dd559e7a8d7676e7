#pragma once
// The details screen's chart row: the recent days of one interface.
#include "platform/ui/UITableViewCell.h"
#include "usage/screens/QuovanRecentHistView.h"

#include <QPointer>

namespace quovan {

class QuovanIfaModel;

class RecentHistoryCell : public UITableViewCell {
    Q_OBJECT
public:
    explicit RecentHistoryCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());

    QPointer<QuovanRecentHistView> recentHist;

    void setupHistory();
    void updateHistory(const QuovanIfaModel* ifa);
    void layoutSubviews() override;
};

} // namespace quovan
