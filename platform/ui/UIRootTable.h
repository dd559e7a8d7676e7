#pragma once
// The table a screen lays on its own root view (a grouped background around
// it) and feeds itself. The root and its table outlive the screen's members:
// the base controller deletes the view only after them. The handle unhooks
// the table when it goes, so declare it last among the members and no
// callback reaches a half-destroyed screen.
#include "platform/ui/UITableView.h"
#include <QPointer>

namespace quovan {

class UIRootTable {
public:
    UIRootTable() = default;
    UIRootTable(const UIRootTable&) = delete;
    UIRootTable& operator=(const UIRootTable&) = delete;
    ~UIRootTable();

    // Adds a table of `frame` to `root` that follows the root's size.
    UITableView* install(UIView* root, UITableViewDataSource* dataSource, UITableViewDelegate* delegate, const CGRect& frame,
                         int style = UITableViewStylePlain);
    template <class Screen>
    UITableView* install(UIView* root, Screen* screen, const CGRect& frame, int style = UITableViewStylePlain)
    {
        return install(root, static_cast<UITableViewDataSource*>(screen), static_cast<UITableViewDelegate*>(screen), frame,
                       style);
    }

    UITableView* get() const { return table_; }
    operator UITableView*() const { return table_; }
    UITableView* operator->() const { return table_; }

private:
    QPointer<UITableView> table_;
};

} // namespace quovan
