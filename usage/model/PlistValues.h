#pragma once
// Type-checked reads of values that come from property lists (settings
// dictionaries, the counters file): a value of an unfitting type reads as
// absent, never as a guess.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace quovan {

// Any integer, or a finite real (truncated); not a bool or a string. nullopt
// when it does not fit a signed 64-bit integer.
std::optional<qint64> plistInteger(const QVariant& value);
// plistInteger, limited to the int range (the platform's intValue).
std::optional<int> plistInt(const QVariant& value);
// A byte count: a non-negative integer or real below 2^64.
std::optional<quint64> plistCount(const QVariant& value);
// A bool, or an integer (non-zero is YES).
std::optional<bool> plistBool(const QVariant& value);
std::optional<QDateTime> plistDate(const QVariant& value);
std::optional<QString> plistString(const QVariant& value);
std::optional<QByteArray> plistData(const QVariant& value);

// The value a plist carries best: counts up to INT64_MAX as qint64, larger as quint64.
QVariant countVariant(quint64 count);

} // namespace quovan
