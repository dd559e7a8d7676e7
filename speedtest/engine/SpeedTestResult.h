#pragma once
// The speed-test result record: a dictionary of plist values under fixed keys,
// kept unchanged by the driver, the history file and the screens. Helpers to
// read its fields with type checks and to make the JSON copy that goes to the
// web service.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace quovan {

// An error handed to a delegate of the speed test: a domain, a code of that
// domain and optional user information.
struct TarvikError {
    QString domain;
    int code = 0;
    QVariantMap userInfo;
};

// Everything the result record is made of; a null text or an empty optional
// leaves its key out.
struct SpeedTestFacts {
    QString testName;
    QDateTime testDate;
    int ifa = 0; // 2 Wi-Fi, 3 cellular
    QString uuid;
    QString ssid;    // Wi-Fi tests
    QString carrier; // cellular tests
    std::optional<int> mcc;
    std::optional<int> mnc;
    QString deviceModel;
    QString systemName;
    QString systemVersion;
    QString appVersion;
    float ping = 0;
    // A direction the server did not run leaves its rate, bytes and time out.
    bool downloadRan = true;
    bool uploadRan = true;
    float downloadRate = 0;
    float uploadRate = 0;
    qint64 downloadBytes = 0;
    qint64 uploadBytes = 0;
    float downloadTime = 0;
    float uploadTime = 0;
    QString serverUrl;
    QString serverIp;
    QString serverCity;
    QString serverCountry;
    std::optional<double> clientLat;
    std::optional<double> clientLng;
    QString clientIp;
    QString clientExtIp;
    QString clientHost;
    std::optional<int> signalStrength; // left out when 0
};

class SpeedTestResult {
public:
    static inline const QString kAppName = QStringLiteral("Quovan Pro");

    // The record of a finished test.
    static QVariantMap build(const SpeedTestFacts& facts);

    // Keys, in the order the driver adds them.
    static inline const QString kTestName = QStringLiteral("test_name");
    static inline const QString kTestDate = QStringLiteral("test_date");
    static inline const QString kInterface = QStringLiteral("interface");
    static inline const QString kUUID = QStringLiteral("CFUUID");
    static inline const QString kSsid = QStringLiteral("ssid");
    static inline const QString kCarrier = QStringLiteral("carrier");
    static inline const QString kMcc = QStringLiteral("mmc"); // sic: peers read this spelling
    static inline const QString kMnc = QStringLiteral("mnc");
    static inline const QString kDevice = QStringLiteral("device");
    static inline const QString kOs = QStringLiteral("os");
    static inline const QString kApp = QStringLiteral("app");
    static inline const QString kAppVersion = QStringLiteral("app_version");
    static inline const QString kPing = QStringLiteral("ping");
    static inline const QString kDownloadRate = QStringLiteral("download_rate");
    static inline const QString kUploadRate = QStringLiteral("upload_rate");
    static inline const QString kDownloadBytes = QStringLiteral("download_bytes");
    static inline const QString kUploadBytes = QStringLiteral("upload_bytes");
    static inline const QString kDownloadTime = QStringLiteral("download_time");
    static inline const QString kUploadTime = QStringLiteral("upload_time");
    static inline const QString kServerUrl = QStringLiteral("server_url");
    static inline const QString kServerIp = QStringLiteral("server_ip");
    static inline const QString kServerCity = QStringLiteral("server_city");
    static inline const QString kServerCountry = QStringLiteral("server_country");
    static inline const QString kClientLat = QStringLiteral("client_lat");
    static inline const QString kClientLng = QStringLiteral("client_lng");
    static inline const QString kClientIp = QStringLiteral("client_ip");
    static inline const QString kClientExtIp = QStringLiteral("client_ext_ip");
    static inline const QString kClientHost = QStringLiteral("client_host");
    static inline const QString kSignalStrength = QStringLiteral("signal_strength");
    // Added by the speed-test screen after the route trace.
    static inline const QString kHops = QStringLiteral("hops");
    static inline const QString kTrace = QStringLiteral("trace");
    // Only in the JSON copy, in place of "test_date".
    static inline const QString kTestedDate = QStringLiteral("tested_date");
    static inline const QString kTestedDatePattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");

    // The JSON copy: "test_date" replaced by "tested_date" (local time, the
    // pattern above), everything else unchanged. nullopt (and *error) when a
    // value cannot be written as JSON (a non-finite number, bytes, a date
    // elsewhere); then nothing may be sent.
    static std::optional<QByteArray> jsonCopy(const QVariantMap& record, QString* error = nullptr);

    // Typed reads: a value of another type counts as absent. Numbers are the
    // numeric types only (a bool or a numeric text is not a number).
    static std::optional<double> number(const QVariantMap& record, const QString& key);
    static std::optional<qint64> integer(const QVariantMap& record, const QString& key); // whole numbers only
    static std::optional<QString> string(const QVariantMap& record, const QString& key);
    static std::optional<QDateTime> date(const QVariantMap& record, const QString& key);

    static bool isNumber(const QVariant& value);

    // A single-precision value as the double with the same shortest decimal
    // text (30.1f is kept as 30.1, not 30.100000381...), so files and JSON
    // carry what was measured.
    static QVariant floatNumber(float value);
};

} // namespace quovan
