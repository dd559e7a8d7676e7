#pragma once
// The day history of the model's active interface, oldest day first, taken
// once at load.
#include "usage/model/DayHistory.h"
#include "usage/screens/QuovanHistTableVC.h"

#include <vector>

namespace quovan {

class QuovanHistDayDumpVC : public QuovanHistTableVC {
    Q_OBJECT
public:
    QuovanHistDayDumpVC();

    void loadView() override;
    void viewDidLoad() override;
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    const std::vector<DayUsageEntry>& dayHistory() const { return dayHistory_; }

private:
    std::vector<DayUsageEntry> dayHistory_;
};

} // namespace quovan
