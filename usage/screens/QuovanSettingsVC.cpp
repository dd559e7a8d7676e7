#include "usage/screens/QuovanSettingsVC.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIStoryboardSegue.h"
#include "usage/screens/ConfirmActionCell.h"
#include "usage/screens/DisplaySettings.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/QuovanIfaEditing.h"

namespace quovan {

namespace {

const QString kBackgroundMonitoring = QStringLiteral("Background Monitoring");
const QString kDisplayUnits = QStringLiteral("Display Units");
const QString kDisplayBadge = QStringLiteral("Display Badge");

QuovanUsageModel& model() { return QuovanUsageModel::defaultModel(); }

UITableViewCell* linkCell(const QString& text, const QString& segue, int style = UITableViewCellStyleDefault)
{
    auto* cell = new UITableViewCell(style);
    cell->textLabel()->setText(localizedString(text));
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    cell->setSelectionSegueIdentifier(segue);
    return cell;
}

} // namespace

QuovanSettingsVC::QuovanSettingsVC() : UITableViewController(UITableViewStyleGrouped)
{
    setTitle(localizedString(QStringLiteral("Settings")));
}

void QuovanSettingsVC::viewDidLoad()
{
    UITableViewController::viewDidLoad();
    UITableViewCell* units = linkCell(QStringLiteral("Display Units"), QStringLiteral("Display Units"), UITableViewCellStyleValue1);
    displayUnitsLabel_ = units->detailTextLabel();
    UITableViewCell* badge = linkCell(QStringLiteral("Icon Badge"), QStringLiteral("Icon Badge"), UITableViewCellStyleValue1);
    iconBadgeLabel_ = badge->detailTextLabel();
    auto* monitor = new UITableViewCell;
    monitor->textLabel()->setText(localizedString(QStringLiteral("Background Monitoring")));
    monitor->setSelectionStyle(UITableViewCellSelectionStyleNone);
    backMonitorSwitch_ = new UISwitch;
    backMonitorSwitch_->addTarget(this, &QuovanSettingsVC::switchBackMode, UIControlEventValueChanged);
    monitor->setAccessoryView(backMonitorSwitch_);

    setStaticSections({
        {localizedString(QStringLiteral("Display")), QString(), {units, badge, monitor}},
        {localizedString(QStringLiteral("Interfaces")),
         QString(),
         {linkCell(QStringLiteral("Cellular Settings"), QStringLiteral("Cellular Settings")),
          linkCell(QStringLiteral("WiFi Settings"), QStringLiteral("WiFi Settings"))}},
        {QString(), localizedString(QStringLiteral("Billing cycles, quotas and alerts go back to their defaults.")),
         {new ConfirmActionCell(QStringLiteral("Reset All Settings"), QStringLiteral("Reset all Settings to Defaults?"),
                                [this] { resetAllSettings(); })}},
        {QString(), localizedString(QStringLiteral("Cycle usage, history and data counters are removed.")),
         {new ConfirmActionCell(QStringLiteral("Reset All Data"), QStringLiteral("Reset all Usage/Counter/History Data?"),
                                [this] { resetAllData(); })}},
        {localizedString(QStringLiteral("History")),
         QString(),
         {linkCell(QStringLiteral("Usage Samples"), QStringLiteral("History Samples")),
          linkCell(QStringLiteral("Cellular Days"), QStringLiteral("Cellular Day History")),
          linkCell(QStringLiteral("WiFi Days"), QStringLiteral("WiFi Day History"))}},
    });
}

void QuovanSettingsVC::viewWillAppear(bool animated)
{
    UITableViewController::viewWillAppear(animated);
    // No screen is refreshed by the model's timer while the settings are shown.
    model().setActiveView(nullptr);
    displaySettings();
}

int QuovanSettingsVC::supportedInterfaceOrientations()
{ return orientationsForDeviceIdiom(); }

void QuovanSettingsVC::displaySettings()
{
    UserDefaults& defaults = UserDefaults::standard();
    if (backMonitorSwitch_)
        backMonitorSwitch_->setOn(defaults.boolForKey(kBackgroundMonitoring));
    const qint64 units = defaults.integerForKey(kDisplayUnits);
    if (displayUnitsLabel_)
        displayUnitsLabel_->setText(units == 1 ? QStringLiteral("KB") : units == 2 ? QStringLiteral("GB") : QStringLiteral("MB"));
    const qint64 badge = defaults.integerForKey(kDisplayBadge);
    if (iconBadgeLabel_)
        iconBadgeLabel_->setText(localizedString(badge == 2   ? QStringLiteral("WiFi")
                                                 : badge == 1 ? QStringLiteral("Cellular")
                                                              : QStringLiteral("No Badge")));
}

void QuovanSettingsVC::switchBackMode(QObject*)
{
    UserDefaults& defaults = UserDefaults::standard();
    // Off removes the key; the model reads it when it is made (the next start).
    if (backMonitorSwitch_ && backMonitorSwitch_->isOn())
        defaults.setBool(true, kBackgroundMonitoring);
    else
        defaults.removeObjectForKey(kBackgroundMonitoring);
}

void QuovanSettingsVC::didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    if (tableView)
        tableView->deselectRowAtIndexPath(indexPath, true);
    if (auto* confirm = dynamic_cast<ConfirmActionCell*>(cellForRowAtIndexPath(tableView, indexPath)))
        confirm->ask(view(), shared_from_this());
}

void QuovanSettingsVC::resetAllData()
{
    QuovanUsageModel& m = model();
    // The counters go: so do their pending end alerts.
    QuovanCounterModel& counters = m.counters();
    for (int i = 0; i < counters.count(); ++i) {
        counters.setSelected(i);
        counters.setAlertOnEndDate(false);
    }
    m.resetAllData();
}

void QuovanSettingsVC::resetAllSettings()
{
    model().resetAllDefaults();
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(true, kBackgroundMonitoring);
    defaults.setInteger(0, kDisplayUnits);
    defaults.setInteger(1, kDisplayBadge);
    displaySettings();
}

void QuovanSettingsVC::prepareForSegue(UIStoryboardSegue& segue, QObject*)
{
    QuovanUsageModel& m = model();
    const QString& id = segue.identifier();
    QuovanIfaModel* ifa = nullptr;
    if (id == QStringLiteral("Cellular Settings"))
        ifa = &m.cell();
    else if (id == QStringLiteral("WiFi Settings"))
        ifa = &m.wifi();
    else if (id == QStringLiteral("Cellular Day History"))
        m.setActiveIfa(&m.cell());
    else if (id == QStringLiteral("WiFi Day History"))
        m.setActiveIfa(&m.wifi());
    if (!ifa)
        return;
    if (auto editor = std::dynamic_pointer_cast<QuovanIfaEditing>(segue.destinationViewController()))
        editor->setIfa(ifa);
}

} // namespace quovan
