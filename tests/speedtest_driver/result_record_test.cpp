#include "platform/foundation/Clock.h"
#include "speedtest/engine/SpeedTestResult.h"
#include "speedtest/engine/TarvikTcpSpeed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <cmath>

using namespace quovan;
using R = SpeedTestResult;

TEST(SpeedTestRecord, PingMeanRunsOverTheReplies)
{
    float mean = 0;
    QList<float> means;
    int count = 0;
    for (double rtt : {10.0, 20.0, 60.0})
        means.append(mean = TarvikTcpSpeed::pingMean(mean, count++, rtt));
    EXPECT_EQ(means, (QList<float>{10, 15, 30}));
}

TEST(SpeedTestRecord, WifiAndCellularRecordsCarryTheirOwnKeys)
{
    SpeedTestFacts f;
    f.testDate = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    f.ifa = 2;
    f.testName = f.ssid = "HomeNet";
    f.carrier = "Left over"; // a Wi-Fi record never carries carrier facts
    f.mcc = 5;
    f.deviceModel = "ThinkPad";
    f.systemName = "Debian GNU/Linux";
    f.systemVersion = "12";
    f.ping = 30.1f;
    f.signalStrength = 0;
    const QVariantMap wifi = R::build(f);
    EXPECT_EQ(wifi.value(R::kSsid).toString(), "HomeNet");
    EXPECT_EQ(wifi.value(R::kInterface).toInt(), 2);
    for (const QString& absent : {R::kCarrier, R::kMcc, R::kMnc, R::kSignalStrength, R::kClientLat, R::kServerUrl})
        EXPECT_FALSE(wifi.contains(absent)) << absent.toStdString();
    EXPECT_EQ(wifi.value(R::kDevice).toString(), "Apple ThinkPad");
    EXPECT_EQ(wifi.value(R::kOs).toString(), "Debian GNU/Linux 12 ThinkPad");
    EXPECT_EQ(wifi.value(R::kApp).toString(), "Quovan Pro");
    EXPECT_EQ(wifi.value(R::kPing).toDouble(), 30.1) << "the float is kept as its own short decimal";
    EXPECT_EQ(wifi.value(R::kTestDate).typeId(), QMetaType::QDateTime);

    f.ifa = 3;
    f.testName = f.carrier = "Carrier X";
    f.mnc = 26;
    f.signalStrength = 60;
    f.clientLat = 48.5;
    f.clientLng = -123.25;
    const QVariantMap cell = R::build(f);
    EXPECT_FALSE(cell.contains(R::kSsid));
    EXPECT_EQ(cell.value(R::kMcc).toInt(), 5);
    EXPECT_EQ(cell.value(R::kMnc).toInt(), 26);
    EXPECT_EQ(cell.value(R::kSignalStrength).toInt(), 60);
    EXPECT_EQ(cell.value(R::kClientLng).toDouble(), -123.25);
}

TEST(SpeedTestRecord, JsonCopyReplacesTheDateByLocalText)
{
    Calendar::setTimeZoneForTesting(QTimeZone("America/Vancouver"));
    QVariantMap record{{R::kTestDate, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)},
                       {R::kPing, 30.1},
                       {R::kDownloadBytes, qint64(5000000000)},
                       {R::kTestName, QString("Caf\u00e9 \"quoted\"")},
                       {R::kTrace, QVariantList{QVariantMap{{"Hop", 1}, {"Address", "10.0.0.1"}}}}};
    const auto json = R::jsonCopy(record);
    Calendar::setTimeZoneForTesting(QTimeZone());
    ASSERT_TRUE(json.has_value());
    const QJsonObject o = QJsonDocument::fromJson(*json).object();
    EXPECT_FALSE(o.contains(R::kTestDate));
    EXPECT_EQ(o.value(R::kTestedDate).toString(), "2023-11-14 14:13:20");
    EXPECT_EQ(o.value(R::kPing).toDouble(), 30.1);
    EXPECT_EQ(o.value(R::kDownloadBytes).toInteger(), 5000000000);
    EXPECT_EQ(o.value(R::kTestName).toString(), "Caf\u00e9 \"quoted\"");
    EXPECT_EQ(o.value(R::kTrace).toArray().first().toObject().value("Hop").toInt(), 1);
    EXPECT_EQ(record.value(R::kTestDate).typeId(), QMetaType::QDateTime) << "the stored record keeps its date";

    QString error;
    record.insert(R::kUploadRate, std::nan(""));
    EXPECT_FALSE(R::jsonCopy(record, &error).has_value()) << "a rate that is no number cannot be sent";
    EXPECT_FALSE(error.isEmpty());
}
