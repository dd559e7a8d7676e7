#include "usage/screens/QuovanSetUnitsVC.h"

namespace quovan {

QuovanSetUnitsVC::QuovanSetUnitsVC()
    : QuovanSettingChooserVC({QStringLiteral("Display Units"),
                              QStringLiteral("Display Units"),
                              QStringLiteral("The unit of every byte count shown."),
                              {QStringLiteral("Megabytes (MB)"), QStringLiteral("Kilobytes (KB)"), QStringLiteral("Gigabytes (GB)")}})
{
}

} // namespace quovan
