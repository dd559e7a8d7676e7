#pragma once
// The three quota alert levels (50, 80 and 100 percent) of one interface.
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITableViewController.h"
#include "usage/screens/QuovanIfaEditing.h"

#include <QPointer>

namespace quovan {

class QuovanNotificationsVC : public UITableViewController, public QuovanIfaEditing {
    Q_OBJECT
public:
    QuovanNotificationsVC();

    void setIfa(QuovanIfaModel* ifa) override { ifa_ = ifa; }
    QuovanIfaModel* ifa() const override { return ifa_; }

    void viewDidLoad() override;
    int supportedInterfaceOrientations() override;
    // The action of all three switches.
    void switchNotifications(QObject* sender);

    UISwitch* notify50Switch() const { return switches_[0]; }
    UISwitch* notify80Switch() const { return switches_[1]; }
    UISwitch* notify100Switch() const { return switches_[2]; }

private:
    QuovanIfaModel* ifa_ = nullptr;
    QPointer<UISwitch> switches_[3];
};

} // namespace quovan
