#pragma once
// The speed-test screen's header row ("NetworkCell"): the network's icon and
// name, the server text and a hint that the row opens the result's details.
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <QPointer>

namespace quovan {

class SpeedHeaderCell : public UITableViewCell {
    Q_OBJECT
public:
    explicit SpeedHeaderCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QStringLiteral("NetworkCell"));
    void layoutSubviews() override;

    QPointer<UIImageView> iconView;
    QPointer<UILabel> netLbl;
    QPointer<UILabel> srvLbl;
    QPointer<UILabel> detailsLbl;
};

} // namespace quovan
