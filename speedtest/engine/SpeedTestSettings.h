#pragma once
// Addresses of the speed-test web service and the test-server pool, kept in
// the user-defaults store. The three service addresses default to empty (no
// public service answers these paths); an empty address makes its requests fail.
#include <QString>

namespace quovan {

class SpeedTestSettings {
public:
    // Scheme, host and port of the main service ("/FindMyIp.php",
    // "/submit/speed_result.php", the statistics).
    static inline const QString kServiceAddressKey = QStringLiteral("Speed Test Service Address");
    // Scheme, host and port of the server lookup ("/ndt?format=json").
    static inline const QString kLookupAddressKey = QStringLiteral("Speed Test Lookup Address");
    // Scheme, host and port of the sharing service ("/submit/speed_result_share.php").
    static inline const QString kSharingAddressKey = QStringLiteral("Speed Test Sharing Address");
    // Host-name pattern of the test-server pool: one "%@" for a site code.
    static inline const QString kPoolPatternKey = QStringLiteral("Speed Test Pool Host Pattern");
    static inline const QString kDefaultPoolPattern = QStringLiteral("ndt.iupui.mlab1.%@.measurement-lab.org");

    static QString serviceAddress();
    static QString lookupAddress();
    static QString sharingAddress();
    static QString poolPattern();

    // The pool host of a site: the pattern with its "%@" replaced. Empty when
    // the site code is not a plain host label (letters, digits, '-').
    static QString poolHostForSite(const QString& site);
};

} // namespace quovan
