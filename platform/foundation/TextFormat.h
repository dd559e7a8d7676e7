#pragma once
// Filling localized formats and HTML templates in one pass: inserted values
// are never scanned again, so a value holding "%@" cannot shift the others.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace quovan {

// Each "%@" takes the next value as it stands, "%%" is a percent sign.
// nullopt when the number of "%@" differs from the number of values.
std::optional<QString> fillFormat(const QString& format, const QStringList& values);

// printf-like formatting of a localized text with "%@" (QString), "%d" (int)
// and "%.02f" (double, C locale) in one pass; nullopt on a mismatch.
std::optional<QString> formatText(const QString& format, const QVariantList& args);

// Text made safe to stand in HTML, inside elements and double-quoted attributes.
QString htmlEscaped(const QString& text);

} // namespace quovan
