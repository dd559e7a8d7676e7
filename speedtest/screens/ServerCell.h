#pragma once
// A row of the server chooser: the site's place, a caption and its distance.
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <QPointer>

namespace quovan {

class ServerCell : public UITableViewCell {
    Q_OBJECT
public:
    explicit ServerCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());

    QPointer<UILabel> loc, name, dist, units;

    void layoutSubviews() override;
};

} // namespace quovan
