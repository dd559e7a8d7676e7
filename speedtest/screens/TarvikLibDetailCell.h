#pragma once
// A row of the result details: a header, up to four captions with their
// values, and an icon. Which captions a row shows is its prototype's
// (NameCell, ResultsCell, DataResultsCell, IpInfoCell, LocationCell).
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <QPointer>

namespace quovan {

class TarvikLibDetailCell : public UITableViewCell {
    Q_OBJECT
public:
    // Captions (empty: none) of the prototype; pad: the larger type.
    TarvikLibDetailCell(const QString& reuseIdentifier, const QString& header, const QStringList& captions, bool pad);

    QPointer<UIImageView> iconView;
    QPointer<UILabel> hdrLabel, txtLabel, txt2Label, txt3Label, txt4Label;
    QPointer<UILabel> detailLabel, detail2Label, detail3Label, detail4Label;

    void layoutSubviews() override;

private:
    bool pad_;
};

} // namespace quovan
