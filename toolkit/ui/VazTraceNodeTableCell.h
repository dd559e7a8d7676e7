#pragma once
// A hop of a route trace: its number, an icon, its name and address, and a spinner while it is probed.
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include <QPointer>

namespace quovan {

class VazTraceNodeTableCell : public UITableViewCell {
    Q_OBJECT
public:
    // The prototype's views in their default places; a screen may move them.
    explicit VazTraceNodeTableCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());

    QPointer<UILabel> textLabel, detailTextLabel, detailTopTextLabel, nodeNumLabel;
    QPointer<UIActivityIndicatorView> spinner;
    QPointer<UIImageView> image;
    void layoutSubviews() override;
};

} // namespace quovan
