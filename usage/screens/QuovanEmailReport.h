#pragma once
// The HTML usage report of the current billing cycle, filled from the
// templates "QuovanEmail" and "QuovanEmailResults".
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace quovan {

class QuovanIfaModel;

// One pass over a format: each "%@" takes the next value as it stands, "%%"
// is a percent sign, and inserted values are never scanned again. nullopt
// when the number of "%@" differs from the number of values.
std::optional<QString> fillFormat(const QString& format, const QStringList& values);

// printf-like formatting of a localized text with "%@" (QString), "%d" (int)
// and "%.02f" (double, C locale) in one pass; nullopt on a mismatch.
std::optional<QString> formatText(const QString& format, const QVariantList& args);

QString htmlEscaped(const QString& text);

// The HTML block of one interface; nullopt when the template is missing or
// has another number of placeholders than nine.
std::optional<QString> emailDetailsHtml(QuovanIfaModel& ifa, int displayUnits, const QLocale& locale = QLocale());

// The whole report body; nullopt when a template cannot be used.
std::optional<QString> emailResultsHtml(QuovanIfaModel& cell, QuovanIfaModel& wifi, int displayUnits,
                                        const QLocale& locale = QLocale());

inline constexpr const char* kEmailReportSubject = "Data Usage Details";

} // namespace quovan
