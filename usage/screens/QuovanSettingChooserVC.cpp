#include "usage/screens/QuovanSettingChooserVC.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/services/Strings.h"
#include "usage/screens/DisplaySettings.h"

namespace quovan {

QuovanSettingChooserVC::QuovanSettingChooserVC(Choices choices)
    : UITableViewController(UITableViewStyleGrouped), choices_(std::move(choices))
{
    setTitle(localizedString(choices_.heading));
}

void QuovanSettingChooserVC::viewDidLoad()
{
    UITableViewController::viewDidLoad();
    auto* heading = new UITableViewCell;
    heading->textLabel()->setText(localizedString(choices_.heading));
    heading->textLabel()->setFont(UIFont::boldSystemFontOfSize(17));
    heading->setSelectionStyle(UITableViewCellSelectionStyleNone);
    auto* explanation = new UITableViewCell;
    explanation->textLabel()->setText(localizedString(choices_.explanation));
    explanation->textLabel()->setFont(UIFont::systemFontOfSize(14));
    explanation->textLabel()->setTextColor(UIColor::darkGrayColor());
    explanation->textLabel()->setNumberOfLines(2);
    explanation->setSelectionStyle(UITableViewCellSelectionStyleNone);
    std::vector<UITableViewCell*> rows{heading, explanation};
    for (size_t i = 0; i < cells_.size(); ++i) {
        auto* cell = new UITableViewCell;
        cell->textLabel()->setText(localizedString(choices_.titles[i]));
        cells_[i] = cell;
        rows.push_back(cell);
    }
    setStaticSections({{QString(), QString(), rows}});
    displaySelected();
}

int QuovanSettingChooserVC::supportedInterfaceOrientations()
{ return orientationsForDeviceIdiom(); }

void QuovanSettingChooserVC::displaySelected()
{
    for (const auto& cell : cells_)
        if (cell)
            cell->setAccessoryType(UITableViewCellAccessoryNone);
    value_ = UserDefaults::standard().objectForKey(choices_.key);
    valueCode_ = UserDefaults::standard().integerForKey(choices_.key);
    if (UITableViewCell* cell = choiceCell(valueCode_ == 1 || valueCode_ == 2 ? int(valueCode_) : 0))
        cell->setAccessoryType(UITableViewCellAccessoryCheckmark);
}

void QuovanSettingChooserVC::didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    if (tableView)
        tableView->deselectRowAtIndexPath(indexPath, true);
    const int choice = indexPath.row - 2;
    if (indexPath.section != 0 || choice < 0 || choice > 2)
        return;
    // The value as last read, compared whole: an unchanged choice writes nothing.
    if (valueCode_ == choice)
        return;
    UserDefaults::standard().setInteger(choice, choices_.key);
    displaySelected();
    choiceStored();
}

} // namespace quovan
