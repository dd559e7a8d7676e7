#pragma once
// The HTML usage report of the current billing cycle, filled from the
// templates "QuovanEmail" and "QuovanEmailResults".
#include "platform/foundation/TextFormat.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace quovan {

class QuovanIfaModel;

// The HTML block of one interface; nullopt when the template is missing or
// has another number of placeholders than nine.
std::optional<QString> emailDetailsHtml(QuovanIfaModel& ifa, int displayUnits, const QLocale& locale = QLocale());

// The whole report body; nullopt when a template cannot be used.
std::optional<QString> emailResultsHtml(QuovanIfaModel& cell, QuovanIfaModel& wifi, int displayUnits,
                                        const QLocale& locale = QLocale());

inline constexpr const char* kEmailReportSubject = "Data Usage Details";

} // namespace quovan
