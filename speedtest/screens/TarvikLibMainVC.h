#pragma once
// The first screen of the speed-test tab: one table whose rows follow the
// phase of a test (ping, upload, download, route trace, finished).
#include "platform/ui/AnalyticsTrackedViewController.h"
#include "platform/ui/UITableView.h"

#include <QPointer>

namespace quovan {

class TarvikLibMainVC : public AnalyticsTrackedViewController,
                        public UITableViewDataSource,
                        public UITableViewDelegate {
    Q_OBJECT
public:
    TarvikLibMainVC();
    ~TarvikLibMainVC() override;

    void loadView() override;
    void viewDidLoad() override;

    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    UITableView* table() const { return table_; }

private:
    QPointer<UITableView> table_;
};

} // namespace quovan
