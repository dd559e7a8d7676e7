#pragma once
// The end-date picker of the counter editor: a date wheel that offers no
// moment before it was opened, the end date, the alert switch and a row that
// clears the date. It writes the editor's fields through their addresses;
// nothing reaches the counter until the editor saves.
#include "platform/ui/UIDatePicker.h"
#include "platform/ui/UIRootTable.h"
#include "platform/ui/UIViewController.h"

#include <QDateTime>
#include <QPointer>
#include <optional>

namespace quovan {

class QuovanCounterSelDate : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
    Q_OBJECT
public:
    QuovanCounterSelDate();

    // The editor's end date and alert flag (the editor outlives the picker).
    std::optional<QDateTime>* setDate() const { return setDate_; }
    void setSetDate(std::optional<QDateTime>* date) { setDate_ = date; }
    bool* alertOnEndDate() const { return alertOnEndDate_; }
    void setAlertOnEndDate(bool* flag) { alertOnEndDate_ = flag; }

    void loadView() override;
    void viewDidLoad() override;
    int supportedInterfaceOrientations() override;

    int numberOfSectionsInTableView(UITableView* tableView) override;
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    void datePickerChanged(QObject* sender);
    void alertSwitchAction(QObject* sender);

    UIDatePicker* datePicker() const { return datePicker_; }
    UITableView* table() const { return table_; }

private:
    QPointer<UIDatePicker> datePicker_;
    std::optional<QDateTime>* setDate_ = nullptr;
    bool* alertOnEndDate_ = nullptr;
    UIRootTable table_; // last: it unhooks the table first
};

} // namespace quovan
