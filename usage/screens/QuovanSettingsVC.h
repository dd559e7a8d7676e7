#pragma once
// The settings root: display unit, icon badge, background monitoring, the two
// interfaces' settings, resets of all data or all settings, and the history.
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITableViewController.h"

#include <QPointer>

namespace quovan {

class QuovanSettingsVC : public UITableViewController {
    Q_OBJECT
public:
    // Sections of the root, in order.
    enum Section : int { SectionDisplay = 0, SectionInterfaces, SectionResetSettings, SectionResetData, SectionHistory };

    QuovanSettingsVC();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    int supportedInterfaceOrientations() override;

    void displaySettings();
    void switchBackMode(QObject* sender);

    void didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void prepareForSegue(UIStoryboardSegue& segue, QObject* sender) override;

    UISwitch* backMonitorSwitch() const { return backMonitorSwitch_; }
    UILabel* displayUnitsLabel() const { return displayUnitsLabel_; }
    UILabel* iconBadgeLabel() const { return iconBadgeLabel_; }

private:
    // What the two reset rows do once confirmed.
    void resetAllData();
    void resetAllSettings();

    QPointer<UISwitch> backMonitorSwitch_;
    QPointer<UILabel> displayUnitsLabel_, iconBadgeLabel_;
};

} // namespace quovan
