#pragma once
// The day history of the model's active interface, oldest day first, taken
// once at load.
#include "platform/ui/UITableViewController.h"
#include "usage/model/DayHistory.h"

#include <vector>

namespace quovan {

class QuovanHistDayDumpVC : public UITableViewController {
    Q_OBJECT
public:
    QuovanHistDayDumpVC();

    void loadView() override;
    void viewDidLoad() override;
    int supportedInterfaceOrientations() override { return UIInterfaceOrientationMaskPortrait; }
    bool shouldAutorotate() override { return false; }
    bool shouldAutorotateToInterfaceOrientation(int orientation) override
    {
        return orientation == UIInterfaceOrientationPortrait;
    }

    int numberOfSectionsInTableView(UITableView* tableView) override { return 1; }
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    double heightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override { return 52; }
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override {}

    const std::vector<DayUsageEntry>& dayHistory() const { return dayHistory_; }

private:
    std::vector<DayUsageEntry> dayHistory_;
};

} // namespace quovan
