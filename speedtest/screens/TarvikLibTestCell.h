#pragma once
// One result row of the speed-test screen ("PingCell", "DownloadCell",
// "UploadCell", "TraceCell"): icon, name, the value's whole part, its
// decimals and its unit.
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <QPointer>

namespace quovan {

class TarvikLibTestCell : public UITableViewCell {
    Q_OBJECT
public:
    explicit TarvikLibTestCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());

    // A rate in bytes per second shown in a rate unit (0 Mbps, 1 MBps, 2
    // Kbps, 3 KBps, 4 Gbps, 5 GBps): "--" for 0 or no reading (negative,
    // NaN, infinite), else "%.2f" split at the point.
    void updateValue(float bytesPerSecond, int units);
    // The shown value of a rate in a unit (0 for an unknown unit).
    static double converted(float bytesPerSecond, int units);
    static QString unitName(int units);

    void layoutSubviews() override;

    QPointer<UIImageView> iconView;
    QPointer<UILabel> nameLbl;
    QPointer<UILabel> valLbl;
    QPointer<UILabel> valDecLbl;
    QPointer<UILabel> unitsLbl;
};

} // namespace quovan
