#pragma once
// The About screen's last cell: the program's name and its version.
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <QPointer>

namespace quovan {

class QuovanAboutCell : public UITableViewCell {
    Q_OBJECT
public:
    explicit QuovanAboutCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());

    QPointer<UILabel> appNameLbl;
    QPointer<UILabel> versionLbl;

    void layoutSubviews() override;
};

} // namespace quovan
