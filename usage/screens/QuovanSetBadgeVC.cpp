#include "usage/screens/QuovanSetBadgeVC.h"

#include "usage/model/QuovanUsageModel.h"

namespace quovan {

QuovanSetBadgeVC::QuovanSetBadgeVC()
    : QuovanSettingChooserVC({QStringLiteral("Display Badge"),
                              QStringLiteral("Icon Badge"),
                              QStringLiteral("The badge shows the percentage of the quota used."),
                              {QStringLiteral("No Badge"), QStringLiteral("Cellular"), QStringLiteral("WiFi")}})
{
}

void QuovanSetBadgeVC::choiceStored()
{
    // The icon badge changes at once.
    QuovanUsageModel::defaultModel().displayBadge();
}

} // namespace quovan
