#pragma once
// The speedometer row ("MeterCell"): the dial with its needle, the rate in
// Mbps as text, and the places the test screen fills: the tested interface's
// icon, a status text, the test's progress and the cellular-network warning.
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressView.h"
#include "platform/ui/UITableViewCell.h"
#include "speedtest/screens/TarvikLibMeterView.h"

#include <QPointer>

namespace quovan {

class TarvikLibMeterCell : public UITableViewCell {
    Q_OBJECT
public:
    explicit TarvikLibMeterCell(int style = UITableViewCellStyleDefault,
                                const QString& reuseIdentifier = QStringLiteral("MeterCell"));

    // Shows a rate (bytes per second) in Mbps; the unit code is not used: the
    // meter always shows Mbps.
    void updateValue(float bytesPerSecond, int units);
    // The rate text for a rate in bytes per second: "%.2f" Mbps, "--.--" for
    // none (0, negative, NaN or infinite).
    static QString rateText(float bytesPerSecond);

    void layoutSubviews() override;

    QPointer<TarvikLibMeterView> meterView;
    QPointer<UIImageView> ifaIcon;
    QPointer<UILabel> statusLbl;
    QPointer<UILabel> valLbl;
    QPointer<UILabel> valUnitsLbl;
    QPointer<UIProgressView> progress;
    QPointer<UIImageView> cellWarnDlg;
};

} // namespace quovan
