#pragma once
// The editor of the selected user data counter: name, running or frozen,
// start date and usage, end date with an optional alert, reset and delete.
// Nothing reaches the counter before Save; leaving by Back drops the edits.
#include "platform/ui/UIImageView.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITableViewController.h"
#include "platform/ui/UITextField.h"
#include "usage/model/QuovanUsageModel.h"

#include <QDateTime>
#include <QPointer>
#include <optional>

namespace quovan {

class QuovanCounterEditVC : public UITableViewController,
                            public UITextFieldDelegate,
                            public QuovanActiveView {
    Q_OBJECT
public:
    QuovanCounterEditVC();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    int supportedInterfaceOrientations() override;

    void showTableValues();
    void saveAction(QObject* sender);

    double heightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void prepareForSegue(UIStoryboardSegue& segue, QObject* sender) override;
    bool textFieldShouldReturn(UITextField* field) override;

    UITextField* nameField() const { return nameField_; }
    UISwitch* enabledSwitch() const { return enabledSwitch_; }
    UIImageView* iconView() const { return iconView_; }
    UILabel* startDateLabel() const { return startDateLabel_; }
    UILabel* totalLabel() const { return totalLabel_; }
    UILabel* inLabel() const { return inLabel_; }
    UILabel* outLabel() const { return outLabel_; }
    UILabel* endDateLabel() const { return endDateLabel_; }
    const std::optional<QDateTime>& endDate() const { return endDate_; }
    bool alertOnEndDate() const { return alertOnEndDate_; }

private:
    QPointer<UITextField> nameField_;
    QPointer<UISwitch> enabledSwitch_;
    QPointer<UIImageView> iconView_;
    QPointer<UILabel> startDateLabel_, totalLabel_, inLabel_, outLabel_, endDateLabel_;
    std::optional<QDateTime> endDate_;
    bool alertOnEndDate_ = false;
};

} // namespace quovan
