#pragma once
// The rating prompt: counts uses and significant events and, once both
// thresholds are reached (and any "remind me later" has run out), asks the
// user to rate the program. The store identifier is a setting ("Rating App
// ID"), the review page's address another ("Rating Page URL", where "%1"
// stands for the identifier); neither is ever logged.
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <functional>

namespace quovan {

class RatingPrompt {
public:
    enum class Choice { Rate, RemindLater, Decline };
    struct Counts {
        int uses = 0;
        int events = 0;
        QDateTime firstUse;
        QDateTime reminderRequested; // invalid: none
        bool declined = false;
        bool rated = false;
    };
    struct Rules {
        int usesUntilPrompt = 20;
        int significantEventsUntilPrompt = 20;
        double daysUntilPrompt = 0;
        double timeBeforeReminding = 1; // days
    };
    // The decision alone.
    static bool shouldPrompt(const Counts& counts, const Rules& rules, const QDateTime& now);

    static RatingPrompt& shared();
    static QString appIdSettingKey() { return QStringLiteral("Rating App ID"); }
    static QString pageUrlSettingKey() { return QStringLiteral("Rating Page URL"); }

    void setAppId(const QString& id) { appId_ = id; }
    void setUsesUntilPrompt(int n) { rules_.usesUntilPrompt = n; }
    void setSignificantEventsUntilPrompt(int n) { rules_.significantEventsUntilPrompt = n; }
    void setDaysUntilPrompt(double days) { rules_.daysUntilPrompt = days; }
    void setTimeBeforeReminding(double days) { rules_.timeBeforeReminding = days; }

    // Each counts a use; with canPrompt, may ask.
    void appLaunched(bool canPrompt);
    void appEnteredForeground(bool canPrompt);
    void userDidSignificantEvent(bool canPrompt);
    // Opens the review page (false when no page is configured).
    bool rateApp();

    // How the question is asked: the UI shows it and reports the choice.
    using Presenter = std::function<void(std::function<void(Choice)> answer)>;
    void setPresenter(Presenter p) { presenter_ = std::move(p); }
    Counts counts() const;
    // How the review page is opened (the UI layer sets the desktop's browser).
    void setUrlOpener(std::function<bool(const QUrl&)> opener) { opener_ = std::move(opener); }

private:
    RatingPrompt() = default;
    void countUse();
    void maybePrompt(bool canPrompt);
    void store(const Counts& c);
    QString appId_;
    Rules rules_;
    Presenter presenter_;
    std::function<bool(const QUrl&)> opener_;
    bool asking_ = false;
};

} // namespace quovan
