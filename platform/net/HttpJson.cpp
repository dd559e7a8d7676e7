#include "platform/net/HttpJson.h"

#include "platform/foundation/Plist.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace quovan {

namespace {

// The deepest nesting of objects and arrays, brackets inside strings aside;
// counted on the text, before Qt's parser takes up to twice as many levels.
int nestingDepth(const QByteArray& bytes)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

QVariant toPlistValue(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return qint64(d);
        return d;
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue& item : value.toArray()) {
            const QVariant v = toPlistValue(item);
            if (v.isValid())
                list.append(v);
        }
        return list;
    }
    case QJsonValue::Object:
        return jsonObjectToVariantMap(value.toObject());
    default:
        return QVariant();
    }
}

} // namespace

std::optional<QJsonObject> parseJsonObject(const QByteArray& bytes, QString* parseError)
{
    if (nestingDepth(bytes) > kPlistMaxDepth) {
        if (parseError)
            *parseError = QStringLiteral("nested deeper than %1 levels").arg(kPlistMaxDepth);
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        if (parseError)
            *parseError = error.errorString();
        return std::nullopt;
    }
    if (parseError)
        parseError->clear();
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::optional<QString> jsonString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> jsonNonEmptyString(const QJsonObject& object, const QString& key)
{
    auto text = jsonString(object, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

std::optional<double> jsonNumber(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

QVariantMap jsonObjectToVariantMap(const QJsonObject& object)
{
    QVariantMap map;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QVariant v = toPlistValue(it.value());
        if (v.isValid())
            map.insert(it.key(), v);
    }
    return map;
}

} // namespace quovan
