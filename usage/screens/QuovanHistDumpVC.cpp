#include "usage/screens/QuovanHistDumpVC.h"

#include "platform/services/Strings.h"
#include "platform/ui/UIBarButtonItem.h"
#include "usage/model/QuovanStore.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/HistoryDumpCell.h"

namespace quovan {

QuovanHistDumpVC::QuovanHistDumpVC() : QuovanHistTableVC(150) { setTitle(localizedString(QStringLiteral("Samples"))); }

void QuovanHistDumpVC::loadView()
{
    UITableViewController::loadView();
    tableView()->registerClassForCellReuseIdentifier<HistoryDumpCell>(QStringLiteral("HistoryDumpCell"));
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::withTitle(
        localizedString(QStringLiteral("Clear")), UIBarButtonItemStylePlain, [this](UIBarButtonItem* sender) { clearHistory(sender); }));
}

namespace {

// Rows enough for a first screen of the tallest window, plus the older row
// the last of them is compared with.
constexpr int kFirstRows = 24;

} // namespace

void QuovanHistDumpVC::viewDidLoad()
{
    UITableViewController::viewDidLoad();
    // A long history takes a while to read whole: the newest rows come first
    // so that the screen shows at once, the whole list on the next pass.
    FetchRequest newest;
    newest.entity = QStringLiteral("History");
    newest.sortKey = QStringLiteral("timeStamp");
    newest.ascending = false;
    newest.fetchLimit = kFirstRows + 1;
    if (auto ctx = QuovanStore::context())
        historyData_ = ctx->executeFetchRequest(newest).value_or(std::vector<ManagedObjectPtr>());
    if (historyData_.size() <= size_t(kFirstRows)) {
        historyData_ = QuovanUsageModel::defaultModel().getHistoryDescending();
        return;
    }
    // The row after the first ones is kept, unshown, as the last one's older row.
    partial_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            historyData_ = QuovanUsageModel::defaultModel().getHistoryDescending();
            partial_ = false;
            if (tableView()->hasLoadedData())
                tableView()->reloadData();
        },
        Qt::QueuedConnection);
}

int QuovanHistDumpVC::numberOfRowsInSection(UITableView*, int)
{
    return int(historyData_.size()) - (partial_ ? 1 : 0);
}

UITableViewCell* QuovanHistDumpVC::cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    auto* cell = static_cast<HistoryDumpCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("HistoryDumpCell")));
    const size_t i = size_t(indexPath.row);
    const ManagedObject* older = i + 1 < historyData_.size() ? historyData_[i + 1].get() : nullptr;
    return cell->updateWithObject(*historyData_[i], older);
}

void QuovanHistDumpVC::clearHistory(QObject*) { tableView()->reloadData(); }

} // namespace quovan
