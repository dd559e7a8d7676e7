#include "speedtest/screens/TarvikLibMainVC.h"

namespace quovan {

TarvikLibMainVC::TarvikLibMainVC() { setTitle(QStringLiteral("Speed Test")); }

TarvikLibMainVC::~TarvikLibMainVC()
{
    if (table_) {
        table_->setDataSource(nullptr);
        table_->setDelegate(nullptr);
    }
}

void TarvikLibMainVC::loadView()
{
    UIViewController::loadView();
    table_ = new UITableView(view()->bounds());
    table_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(table_);
}

void TarvikLibMainVC::viewDidLoad()
{
    AnalyticsTrackedViewController::viewDidLoad();
    table_->setDataSource(this);
    table_->setDelegate(this);
}

int TarvikLibMainVC::numberOfRowsInSection(UITableView*, int) { return 0; }

UITableViewCell* TarvikLibMainVC::cellForRowAtIndexPath(UITableView*, const NSIndexPath&) { return nullptr; }

} // namespace quovan
