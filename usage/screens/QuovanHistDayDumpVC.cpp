#include "usage/screens/QuovanHistDayDumpVC.h"

#include "platform/services/Strings.h"
#include "usage/model/InterfaceType.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/HistoryDayCell.h"

namespace quovan {

QuovanHistDayDumpVC::QuovanHistDayDumpVC() : QuovanHistTableVC(52) { setTitle(localizedString(QStringLiteral("Daily Usage"))); }

void QuovanHistDayDumpVC::loadView()
{
    UITableViewController::loadView();
    tableView()->registerClassForCellReuseIdentifier<HistoryDayCell>(QStringLiteral("DayHistory"));
}

void QuovanHistDayDumpVC::viewDidLoad()
{
    UITableViewController::viewDidLoad();
    QuovanUsageModel& m = QuovanUsageModel::defaultModel();
    if (const QuovanIfaModel* ifa = m.activeIfa())
        setTitle(localizedString(ifa->ifaType() == InterfaceWifi ? QStringLiteral("WiFi Days") : QStringLiteral("Cellular Days")));
    dayHistory_ = m.dayHistoryForBillingCycle().value_or(std::vector<DayUsageEntry>());
}

int QuovanHistDayDumpVC::numberOfRowsInSection(UITableView*, int) { return int(dayHistory_.size()); }

UITableViewCell* QuovanHistDayDumpVC::cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    auto* cell = static_cast<HistoryDayCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("DayHistory")));
    return cell->updateWithObject(dayHistory_[size_t(indexPath.row)]);
}

} // namespace quovan
