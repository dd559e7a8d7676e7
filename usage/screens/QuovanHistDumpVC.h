#pragma once
// Every stored usage sample, newest first, with the growth of each count
// since the next older sample. The rows are taken once, at load (a long
// history: its newest rows at once, the whole list on the next pass).
#include "platform/store/ObjectStore.h"
#include "usage/screens/QuovanHistTableVC.h"

#include <vector>

namespace quovan {

class QuovanHistDumpVC : public QuovanHistTableVC {
    Q_OBJECT
public:
    QuovanHistDumpVC();

    void loadView() override;
    void viewDidLoad() override;
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    // Shows the same rows again; nothing is deleted or fetched.
    void clearHistory(QObject* sender);

    const std::vector<ManagedObjectPtr>& historyData() const { return historyData_; }

private:
    std::vector<ManagedObjectPtr> historyData_;
    bool partial_ = false; // only the newest rows read so far
};

} // namespace quovan
