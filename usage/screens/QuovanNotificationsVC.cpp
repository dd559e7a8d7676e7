#include "usage/screens/QuovanNotificationsVC.h"

#include "platform/services/Strings.h"
#include "usage/screens/DisplaySettings.h"
#include "usage/model/QuovanIfaModel.h"

namespace quovan {

namespace {

constexpr int kLevels[3] = {50, 80, 100};

} // namespace

QuovanNotificationsVC::QuovanNotificationsVC() : UITableViewController(UITableViewStyleGrouped)
{
    setTitle(localizedString(QStringLiteral("Alerts")));
}

void QuovanNotificationsVC::viewDidLoad()
{
    UITableViewController::viewDidLoad();
    std::vector<UITableViewCell*> rows;
    for (int i = 0; i < 3; ++i) {
        auto* cell = new UITableViewCell;
        cell->textLabel()->setText(localizedString(QStringLiteral("Alert at %1% of Quota")).arg(kLevels[i]));
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        auto* sw = new UISwitch;
        // Armed or fired both show as on.
        sw->setOn(ifa_ && ifa_->notifyAlert(kLevels[i]) != 0);
        sw->addTarget(this, &QuovanNotificationsVC::switchNotifications, UIControlEventValueChanged);
        cell->setAccessoryView(sw);
        switches_[i] = sw;
        rows.push_back(cell);
    }
    setStaticSections({{QString(), localizedString(QStringLiteral("An alert is shown when the cycle's usage reaches the level.")), rows}});
}

int QuovanNotificationsVC::supportedInterfaceOrientations()
{ return orientationsForDeviceIdiom(); }

void QuovanNotificationsVC::switchNotifications(QObject* sender)
{
    if (!ifa_ || !sender)
        return;
    for (int i = 0; i < 3; ++i) {
        if (switches_[i] && sender == switches_[i].data()) {
            // Switching a fired level off and on arms it again.
            ifa_->setNotifyAlert(switches_[i]->isOn() ? 1 : 0, kLevels[i]);
            return;
        }
    }
}

} // namespace quovan
