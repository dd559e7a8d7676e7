#pragma once
// The chooser of the application icon's badge ("Display Badge"): none, or
// the share of the quota used on the cellular or the Wi-Fi interface. Also a
// page of the setup pager; a choice is stored when it is made.
#include "usage/screens/QuovanSettingChooserVC.h"

namespace quovan {

class QuovanSetBadgeVC : public QuovanSettingChooserVC {
    Q_OBJECT
public:
    QuovanSetBadgeVC();

    UITableViewCell* badgeNone() const { return choiceCell(0); }
    UITableViewCell* badgeCell() const { return choiceCell(1); }
    UITableViewCell* badgeWifi() const { return choiceCell(2); }

protected:
    void choiceStored() override;
};

} // namespace quovan
