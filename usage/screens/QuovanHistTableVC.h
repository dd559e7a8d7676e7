#pragma once
// The base of the raw and day history tables: a list read once, shown in
// portrait only, in one section of rows of one height, that nothing happens on
// when a row is tapped.
#include "platform/ui/UITableViewController.h"

namespace quovan {

class QuovanHistTableVC : public UITableViewController {
    Q_OBJECT
public:
    explicit QuovanHistTableVC(double rowHeight) : rowHeight_(rowHeight) {}

    int supportedInterfaceOrientations() override { return UIInterfaceOrientationMaskPortrait; }
    bool shouldAutorotate() override { return false; }
    bool shouldAutorotateToInterfaceOrientation(int orientation) override
    {
        return orientation == UIInterfaceOrientationPortrait;
    }

    int numberOfSectionsInTableView(UITableView* tableView) override { return 1; }
    double heightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override { return rowHeight_; }
    void didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override {}

private:
    double rowHeight_;
};

} // namespace quovan
