#include "speedtest/engine/SpeedTestResult.h"

#include "platform/foundation/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>

namespace quovan {

namespace {

bool toJson(const QVariant& value, QJsonValue* out, QString* error);

bool mapToJson(const QVariantMap& map, QJsonObject* out, QString* error)
{
    for (auto it = map.begin(); it != map.end(); ++it) {
        QJsonValue v;
        if (!toJson(it.value(), &v, error)) {
            if (error)
                *error = QStringLiteral("\"%1\": %2").arg(it.key(), *error);
            return false;
        }
        out->insert(it.key(), v);
    }
    return true;
}

bool toJson(const QVariant& value, QJsonValue* out, QString* error)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        *out = value.toBool();
        return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        *out = qint64(value.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const quint64 u = value.toULongLong();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            *out = double(u);
        else
            *out = qint64(u);
        return true;
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d)) {
            if (error)
                *error = QStringLiteral("a number that is not finite");
            return false;
        }
        *out = d;
        return true;
    }
    case QMetaType::QString:
        *out = value.toString();
        return true;
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& item : value.toList()) {
            QJsonValue v;
            if (!toJson(item, &v, error))
                return false;
            array.append(v);
        }
        *out = array;
        return true;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        if (!mapToJson(value.toMap(), &object, error))
            return false;
        *out = object;
        return true;
    }
    default:
        if (error)
            *error = QStringLiteral("a value of type %1 has no JSON form").arg(QString::fromLatin1(value.typeName()));
        return false;
    }
}

} // namespace

QVariantMap SpeedTestResult::build(const SpeedTestFacts& f)
{
    QVariantMap r;
    auto text = [&r](const QString& key, const QString& value) {
        if (!value.isNull())
            r.insert(key, value);
    };
    text(kTestName, f.testName);
    r.insert(kTestDate, f.testDate);
    r.insert(kInterface, f.ifa);
    text(kUUID, f.uuid);
    if (f.ifa == 2) {
        text(kSsid, f.ssid);
    } else {
        text(kCarrier, f.carrier);
        if (f.mcc)
            r.insert(kMcc, *f.mcc);
        if (f.mnc)
            r.insert(kMnc, *f.mnc);
    }
    if (!f.deviceModel.isEmpty())
        r.insert(kDevice, QStringLiteral("Apple %1").arg(f.deviceModel));
    if (!f.systemName.isEmpty())
        r.insert(kOs, QStringLiteral("%1 %2 %3").arg(f.systemName, f.systemVersion, f.deviceModel));
    r.insert(kApp, kAppName);
    r.insert(kAppVersion, f.appVersion);
    r.insert(kPing, floatNumber(f.ping));
    if (f.downloadRan) {
        r.insert(kDownloadRate, floatNumber(f.downloadRate));
        r.insert(kDownloadBytes, f.downloadBytes);
        r.insert(kDownloadTime, floatNumber(f.downloadTime));
    }
    if (f.uploadRan) {
        r.insert(kUploadRate, floatNumber(f.uploadRate));
        r.insert(kUploadBytes, f.uploadBytes);
        r.insert(kUploadTime, floatNumber(f.uploadTime));
    }
    text(kServerUrl, f.serverUrl);
    if (!f.serverIp.isEmpty())
        r.insert(kServerIp, f.serverIp);
    text(kServerCity, f.serverCity);
    text(kServerCountry, f.serverCountry);
    if (f.clientLat && f.clientLng) {
        r.insert(kClientLat, floatNumber(float(*f.clientLat)));
        r.insert(kClientLng, floatNumber(float(*f.clientLng)));
    }
    text(kClientIp, f.clientIp);
    text(kClientExtIp, f.clientExtIp);
    text(kClientHost, f.clientHost);
    if (f.signalStrength && *f.signalStrength != 0)
        r.insert(kSignalStrength, *f.signalStrength);
    return r;
}

std::optional<QByteArray> SpeedTestResult::jsonCopy(const QVariantMap& record, QString* error)
{
    QVariantMap copy = record;
    if (copy.contains(kTestDate)) {
        const QVariant when = copy.take(kTestDate);
        if (when.typeId() == QMetaType::QDateTime && when.toDateTime().isValid())
            copy.insert(kTestedDate,
                        QLocale::c().toString(Calendar::toLocal(when.toDateTime()), kTestedDatePattern));
    }
    QJsonObject object;
    QString why;
    if (!mapToJson(copy, &object, &why)) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool SpeedTestResult::isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

std::optional<double> SpeedTestResult::number(const QVariantMap& record, const QString& key)
{
    const QVariant v = record.value(key);
    if (!isNumber(v))
        return std::nullopt;
    return v.toDouble();
}

std::optional<qint64> SpeedTestResult::integer(const QVariantMap& record, const QString& key)
{
    const QVariant v = record.value(key);
    if (!isNumber(v))
        return std::nullopt;
    if (v.typeId() == QMetaType::Float || v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e18)
            return std::nullopt;
        return qint64(d);
    }
    return v.toLongLong();
}

std::optional<QString> SpeedTestResult::string(const QVariantMap& record, const QString& key)
{
    const QVariant v = record.value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

std::optional<QDateTime> SpeedTestResult::date(const QVariantMap& record, const QString& key)
{
    const QVariant v = record.value(key);
    if (v.typeId() != QMetaType::QDateTime || !v.toDateTime().isValid())
        return std::nullopt;
    return v.toDateTime();
}

QVariant SpeedTestResult::floatNumber(float value)
{
    if (!std::isfinite(value))
        return double(value);
    // The shortest text that reads back as this float, read as a double.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double d = value;
    std::from_chars(text, written.ptr, d);
    return d;
}

} // namespace quovan
