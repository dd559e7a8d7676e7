#pragma once
// The crash reporter stand-in: started at launch with an API key (a
// setting, "Crash Reporter API Key": 40 lowercase hexadecimal characters,
// never logged). It notes that a session is running and, at the next start,
// tells whether the previous session ended without quitting normally.
#include <QString>

namespace quovan {

class CrashReporter {
public:
    static CrashReporter& sharedReporter();
    static QString apiKeySettingKey() { return QStringLiteral("Crash Reporter API Key"); }
    static bool isValidApiKey(const QString& key);

    // False (and nothing started) for a key that is not 40 lowercase hex digits.
    bool startWithApiKey(const QString& apiKey);
    bool isStarted() const { return started_; }
    // Whether the session before this one ended without a normal quit.
    bool didCrashInLastSession() const { return crashedLast_; }
    // A normal end of the session (also done when the application quits).
    void sessionEnded();

    // Tests: the folder for the session marker (default: the data folder).
    void setMarkerFolderForTesting(const QString& folder);
    void resetForTesting();

private:
    CrashReporter() = default;
    QString markerPath() const;
    bool started_ = false;
    bool crashedLast_ = false;
    QString folder_;
};

} // namespace quovan
