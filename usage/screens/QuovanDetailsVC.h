#pragma once
// Everything known about one interface: the cycle's usage, recent days,
// cycle dates, quota and projection, adjustment, alert levels, and the usage
// since the device's restart and since the last run. Its rows open the
// interface's editors.
#include "platform/ui/AnalyticsTrackedViewController.h"
#include "platform/ui/UIRootTable.h"
#include "toolkit/ui/VazStringValue.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/RecentHistoryCell.h"

#include <QPointer>

namespace quovan {

class CntrSummaryCell;

class QuovanDetailsVC : public AnalyticsTrackedViewController,
                        public UITableViewDataSource,
                        public UITableViewDelegate,
                        public QuovanActiveView {
    Q_OBJECT
public:
    QuovanDetailsVC();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    int supportedInterfaceOrientations() override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) override;
    bool shouldAutorotate() override { return false; }
    int preferredInterfaceOrientationForPresentation() override;

    int numberOfSectionsInTableView(UITableView* tableView) override;
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    double heightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void prepareForSegue(UIStoryboardSegue& segue, QObject* sender) override;

    UITableView* table() const { return table_; }
    QuovanIfaModel* ifa() const { return ifa_; }
    bool biPad() const { return biPad_; }

private:
    void fillCounter(CntrSummaryCell* cell, const QString& heading, ByteCount in, ByteCount out, ByteCount total,
                     const QDateTime& date) const;

    bool biPad_ = false;
    VazStringValue vazString_;
    QuovanIfaModel* ifa_ = nullptr;
    QPointer<RecentHistoryCell> historyCell_;
    UIRootTable table_; // last: it unhooks the table first
};

} // namespace quovan
