#pragma once
// A table screen with a light-grey table that tells its delegate which row
// was selected.
#include "platform/ui/UITableViewController.h"

#include <memory>

namespace quovan {

class VazPopoverTableVC;

class VazPopoverTableDelegate {
public:
    virtual ~VazPopoverTableDelegate() = default;
    virtual void popoverTableViewDidSelectRowAtIndexPath(VazPopoverTableVC* controller, const NSIndexPath& indexPath) {}
};

class VazPopoverTableVC : public UITableViewController {
    Q_OBJECT
public:
    explicit VazPopoverTableVC(int style = UITableViewStylePlain) : UITableViewController(style) {}

    void viewDidLoad() override;
    void didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    std::shared_ptr<VazPopoverTableDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<VazPopoverTableDelegate> delegate) { delegate_ = std::move(delegate); }

private:
    std::shared_ptr<VazPopoverTableDelegate> delegate_;
};

} // namespace quovan
