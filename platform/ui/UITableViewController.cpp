#include "platform/ui/UITableViewController.h"
#include "platform/ui/UIDevice.h"

namespace quovan {

UITableView* UITableViewController::tableView() { return static_cast<UITableView*>(view()); }

void UITableViewController::loadView()
{
    auto* table = new UITableView(UIScreen::mainScreen()->bounds(), style_);
    table->setDataSource(this);
    table->setDelegate(this);
    setView(table);
    for (auto& s : static_)
        for (UITableViewCell* c : s.cells)
            if (c && !c->parentWidget()) {
                table->addSubview(c);
                c->hide();
            }
}

void UITableViewController::setStaticSections(std::vector<UIStaticTableSection> sections)
{
    static_ = std::move(sections);
    if (isViewLoaded()) {
        for (auto& s : static_)
            for (UITableViewCell* c : s.cells)
                if (c && !c->parentWidget()) {
                    tableView()->addSubview(c);
                    c->hide();
                }
        if (tableView()->hasLoadedData())
            tableView()->reloadData();
    }
}

int UITableViewController::numberOfSectionsInTableView(UITableView*) { return int(static_.size()); }

int UITableViewController::numberOfRowsInSection(UITableView*, int section)
{
    return section >= 0 && section < int(static_.size()) ? int(static_[size_t(section)].cells.size()) : 0;
}

UITableViewCell* UITableViewController::cellForRowAtIndexPath(UITableView*, const NSIndexPath& ip)
{
    if (ip.section < 0 || ip.section >= int(static_.size()))
        return nullptr;
    const auto& cells = static_[size_t(ip.section)].cells;
    return ip.row >= 0 && ip.row < int(cells.size()) ? cells[size_t(ip.row)] : nullptr;
}

QString UITableViewController::titleForHeaderInSection(UITableView*, int section)
{
    return section >= 0 && section < int(static_.size()) ? static_[size_t(section)].headerTitle : QString();
}

QString UITableViewController::titleForFooterInSection(UITableView*, int section)
{
    return section >= 0 && section < int(static_.size()) ? static_[size_t(section)].footerTitle : QString();
}

} // namespace quovan
