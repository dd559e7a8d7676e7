#pragma once
// One stored usage sample: its time, the four counts since boot with their
// growth since the next older sample, its location and the boot time.
#include "platform/store/ObjectStore.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <QPointer>

namespace quovan {

class HistoryDumpCell : public UITableViewCell {
    Q_OBJECT
public:
    explicit HistoryDumpCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());

    QPointer<UILabel> dateStampLabel, cellInLabel, cellOutLabel, wifiInLabel, wifiOutLabel, locationLabel, rebootLabel;

    // prevItem: the next older sample, or nullptr for the oldest.
    HistoryDumpCell* updateWithObject(const ManagedObject& item, const ManagedObject* prevItem);
    void layoutSubviews() override;

private:
    std::vector<QPointer<UILabel>> captions_;
};

} // namespace quovan
