#pragma once
// The abort row ("AbortTestCell"): buttonView marks where the screen lays
// its abort button.
#include "platform/ui/UITableViewCell.h"

#include <QPointer>

namespace quovan {

class SpeedButtonCell : public UITableViewCell {
    Q_OBJECT
public:
    explicit SpeedButtonCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QStringLiteral("AbortTestCell"));
    void layoutSubviews() override;

    QPointer<UIView> buttonView;
};

} // namespace quovan
