#include "usage/model/PlistValues.h"

#include <cmath>

namespace quovan {

std::optional<qint64> plistInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const quint64 v = value.toULongLong();
        if (v > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(v);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // 2^63 as a double is the first value that no longer fits.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            return std::nullopt;
        return qint64(d);
    }
    default:
        return std::nullopt;
    }
}

std::optional<int> plistInt(const QVariant& value)
{
    const auto v = plistInteger(value);
    if (!v || *v > std::numeric_limits<int>::max() || *v < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(*v);
}

std::optional<quint64> plistCount(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || d < 0 || d >= 18446744073709551616.0)
            return std::nullopt;
        return quint64(d);
    }
    default: {
        const auto v = plistInteger(value);
        if (!v || *v < 0)
            return std::nullopt;
        return quint64(*v);
    }
    }
}

std::optional<bool> plistBool(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (const auto v = plistInteger(value))
        return *v != 0;
    return std::nullopt;
}

std::optional<QDateTime> plistDate(const QVariant& value)
{
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
        return std::nullopt;
    return value.toDateTime();
}

std::optional<QString> plistString(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QByteArray> plistData(const QVariant& value)
{
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

QVariant countVariant(quint64 count)
{
    if (count > quint64(std::numeric_limits<qint64>::max()))
        return QVariant::fromValue<quint64>(count);
    return QVariant::fromValue<qint64>(qint64(count));
}

} // namespace quovan
