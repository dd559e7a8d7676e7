#pragma once
// The rows that start a test ("BeginTestCell", "TestAgainCell"): one button
// across the row.
#include "platform/ui/UIButton.h"
#include "platform/ui/UITableViewCell.h"

#include <QPointer>

namespace quovan {

class TarvikLibStartCell : public UITableViewCell {
    Q_OBJECT
public:
    TarvikLibStartCell(const QString& reuseIdentifier, const QString& title);
    void layoutSubviews() override;

    QPointer<UIButton> button;
};

} // namespace quovan
