#include "usage/screens/AlertLevelsText.h"

#include "platform/services/Strings.h"
#include "usage/model/QuovanIfaModel.h"

namespace quovan {

QString alertLevelsText(const QuovanIfaModel& ifa)
{
    QString text;
    if (ifa.notifyAlert(50) != 0)
        text += QStringLiteral("50%");
    if (ifa.notifyAlert(80) != 0)
        text += QStringLiteral(" 80%");
    if (ifa.notifyAlert(100) != 0)
        text += QStringLiteral(" 100%");
    return text.isEmpty() ? localizedString(QStringLiteral("No Alerts")) : text;
}

} // namespace quovan
