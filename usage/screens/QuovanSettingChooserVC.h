#pragma once
// A chooser of one integer setting among three codes: a heading row, a row
// that explains the choice, then one row per code with a checkmark on the
// stored one. A choice is stored when it is made.
#include "platform/ui/UITableViewController.h"

#include <QPointer>
#include <QVariant>
#include <array>

namespace quovan {

class QuovanSettingChooserVC : public UITableViewController {
    Q_OBJECT
public:
    struct Choices {
        QString key, heading, explanation;
        std::array<QString, 3> titles; // for the codes 0, 1, 2
    };
    explicit QuovanSettingChooserVC(Choices choices);

    void viewDidLoad() override;
    int supportedInterfaceOrientations() override;
    void didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    // Checkmark on the stored code's row (codes outside 0..2 mark code 0).
    void displaySelected();
    UITableViewCell* choiceCell(int code) const { return code >= 0 && code < 3 ? cells_[size_t(code)] : nullptr; }
    // The stored value as last read.
    QVariant value() const { return value_; }

protected:
    // After a new choice has been stored.
    virtual void choiceStored() {}

private:
    Choices choices_;
    std::array<QPointer<UITableViewCell>, 3> cells_;
    QVariant value_;
    qint64 valueCode_ = 0; // its integer value (absent: 0)
};

} // namespace quovan
