#include "usage/screens/QuovanHistDumpVC.h"

#include "platform/services/Strings.h"
#include "platform/ui/UIBarButtonItem.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/HistoryDumpCell.h"

namespace quovan {

QuovanHistDumpVC::QuovanHistDumpVC() { setTitle(localizedString(QStringLiteral("Usage Samples"))); }

void QuovanHistDumpVC::loadView()
{
    UITableViewController::loadView();
    tableView()->registerClassForCellReuseIdentifier<HistoryDumpCell>(QStringLiteral("HistoryDumpCell"));
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::withTitle(
        localizedString(QStringLiteral("Clear")), UIBarButtonItemStylePlain, [this](UIBarButtonItem* sender) { clearHistory(sender); }));
}

void QuovanHistDumpVC::viewDidLoad()
{
    UITableViewController::viewDidLoad();
    historyData_ = QuovanUsageModel::defaultModel().getHistoryDescending();
}

int QuovanHistDumpVC::numberOfRowsInSection(UITableView*, int) { return int(historyData_.size()); }

UITableViewCell* QuovanHistDumpVC::cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    auto* cell = static_cast<HistoryDumpCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("HistoryDumpCell")));
    const size_t i = size_t(indexPath.row);
    const ManagedObject* older = i + 1 < historyData_.size() ? historyData_[i + 1].get() : nullptr;
    return cell->updateWithObject(*historyData_[i], older);
}

void QuovanHistDumpVC::clearHistory(QObject*) { tableView()->reloadData(); }

} // namespace quovan
