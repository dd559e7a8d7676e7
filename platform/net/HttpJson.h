#pragma once
// Reading JSON replies of web services: every field is type-checked, and a
// field of the wrong type counts as absent.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace quovan {

// The reply as a JSON object; nullopt when it is not JSON (then *parseError
// holds the parser's message), is nested deeper than a plist can be written
// (so it could not be kept), or is JSON of another shape (*parseError empty).
std::optional<QJsonObject> parseJsonObject(const QByteArray& bytes, QString* parseError = nullptr);

std::optional<QString> jsonString(const QJsonObject& object, const QString& key);
// A non-empty string only.
std::optional<QString> jsonNonEmptyString(const QJsonObject& object, const QString& key);
std::optional<double> jsonNumber(const QJsonObject& object, const QString& key);

// A JSON object as plist-shaped values: numbers that are whole and fit stay
// integers (qint64), others doubles; null values are dropped (a plist cannot
// carry them).
QVariantMap jsonObjectToVariantMap(const QJsonObject& object);

} // namespace quovan
