#pragma once
// A cell of a caption and a text field.
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include <QPointer>

namespace quovan {

class VazTextFieldCell : public UITableViewCell {
    Q_OBJECT
public:
    // The prototype's views in their default places; a screen may move them.
    explicit VazTextFieldCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());

    QPointer<UILabel> textLabel;
    QPointer<UITextField> textField;
    void layoutSubviews() override;
};

} // namespace quovan
