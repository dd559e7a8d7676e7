#pragma once
// The row with the cellular and Wi-Fi shares of the cycle's usage, shown
// when both interfaces have the same billing cycle.
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"
#include "toolkit/net/ByteCount.h"
#include "usage/screens/ProgressBarView.h"

#include <QPointer>

namespace quovan {

class QuovanRatioCell : public UITableViewCell {
    Q_OBJECT
public:
    explicit QuovanRatioCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());

    void initView(const UIColor& color);
    // Reads both cycle totals from the usage model.
    void updateValue();
    // The cellular share of the cycle, -1 when the cycles differ, NaN when
    // nothing was counted on either interface.
    static float cellularShare(bool datesSync, ByteCount cell, ByteCount wifi);

    QPointer<UIView> ratioContentView;
    QPointer<ProgressBarView> ratio;

    void layoutSubviews() override;

private:
    QPointer<UILabel> cellCaption_, wifiCaption_;
};

} // namespace quovan
