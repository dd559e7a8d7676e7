#include "platform/ui/UIRootTable.h"
#include "platform/ui/UIColor.h"

namespace quovan {

UIRootTable::~UIRootTable()
{
    if (table_) {
        table_->setDataSource(nullptr);
        table_->setDelegate(nullptr);
    }
}

UITableView* UIRootTable::install(UIView* root, UITableViewDataSource* dataSource, UITableViewDelegate* delegate,
                                  const CGRect& frame, int style)
{
    root->setBackgroundColor(UIColor::groupTableViewBackgroundColor());
    table_ = new UITableView(frame, style);
    table_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    table_->setDataSource(dataSource);
    table_->setDelegate(delegate);
    root->addSubview(table_);
    return table_;
}

} // namespace quovan
