#pragma once
// The armed quota alert levels of an interface as one line of text.
#include <QString>

namespace quovan {

class QuovanIfaModel;

// "50%", " 80%" and " 100%" for the levels that are on, joined as they are
// (80 alone keeps its leading space); "No Alerts" when none is on.
QString alertLevelsText(const QuovanIfaModel& ifa);

} // namespace quovan
