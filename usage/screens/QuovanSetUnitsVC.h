#pragma once
// The chooser of the unit of all byte counts ("Display Units").
#include "usage/screens/QuovanSettingChooserVC.h"

namespace quovan {

class QuovanSetUnitsVC : public QuovanSettingChooserVC {
    Q_OBJECT
public:
    QuovanSetUnitsVC();

    UITableViewCell* unitsMB() const { return choiceCell(0); }
    UITableViewCell* unitsKB() const { return choiceCell(1); }
    UITableViewCell* unitsGB() const { return choiceCell(2); }
};

} // namespace quovan
