#include "toolkit/ui/VazPopoverTableVC.h"

namespace quovan {

void VazPopoverTableVC::viewDidLoad()
{
    UITableViewController::viewDidLoad();
    tableView()->setBackgroundColor(UIColor::lightGrayColor());
}

void VazPopoverTableVC::didSelectRowAtIndexPath(UITableView*, const NSIndexPath& indexPath)
{
    if (delegate_)
        delegate_->popoverTableViewDidSelectRowAtIndexPath(this, indexPath);
}

} // namespace quovan
