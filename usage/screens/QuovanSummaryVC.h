#pragma once
// The first screen of tab 0: a summary row per interface, the shares of the
// cycle when both interfaces share a billing cycle, and one row per user
// data counter. Its first load writes the first-launch settings, opens the
// how-to pages and makes the usage model.
#include "platform/store/ObjectStore.h"
#include "platform/ui/AnalyticsTrackedViewController.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIRootTable.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/QuovanRatioCell.h"
#include "usage/screens/QuovanSummaryCell.h"

#include <QPointer>
#include <memory>

namespace quovan {

class QuovanSummaryVC : public AnalyticsTrackedViewController,
                        public UITableViewDataSource,
                        public UITableViewDelegate,
                        public UIActionSheetDelegate,
                        public QuovanActiveView {
    Q_OBJECT
public:
    QuovanSummaryVC();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    int supportedInterfaceOrientations() override;

    int numberOfSectionsInTableView(UITableView* tableView) override;
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    double heightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    UIView* viewForFooterInSection(UITableView* tableView, int section) override;
    double heightForFooterInSection(UITableView* tableView, int section) override { return 1; }
    void prepareForSegue(UIStoryboardSegue& segue, QObject* sender) override;

    // Actions of the screen's buttons.
    void addNewCounter(QObject* sender);
    void actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex) override;
    void emailResults(QObject* sender);
    void cellHistoryPressed(QObject* sender);
    void wifiHistoryPressed(QObject* sender);
    void firstRun(QObject* sender);

    std::shared_ptr<ManagedObjectContext> managedObjectContext() const { return managedObjectContext_; }
    void setManagedObjectContext(std::shared_ptr<ManagedObjectContext> context) { managedObjectContext_ = std::move(context); }

    UITableView* table() const { return table_; }
    bool biPad() const { return biPad_; }
    QuovanSummaryCell* cellSumCell() const { return cellSumCell_; }
    QuovanSummaryCell* wifiSumCell() const { return wifiSumCell_; }
    QuovanRatioCell* ratioCell() const { return ratioCell_; }
    UIBarButtonItemPtr menuButton() const { return menuButton_; }
    // The counter a row shows (nullopt for the other rows).
    std::optional<int> counterIndexForRow(int row);

private:
    UIBarButtonItemPtr menuButton_;
    bool biPad_ = false;
    QPointer<QuovanSummaryCell> cellSumCell_;
    QPointer<QuovanSummaryCell> wifiSumCell_;
    QPointer<QuovanRatioCell> ratioCell_;
    std::shared_ptr<ManagedObjectContext> managedObjectContext_;
    UIRootTable table_; // last: it unhooks the table first
};

} // namespace quovan
