// The services beside the screens: lifecycle, strings and resources,
// composers, analytics, crash reporter and rating prompt.
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/Lifecycle.h"
#include "platform/services/MailComposer.h"
#include "platform/services/MailtoLink.h"
#include "platform/services/RatingPrompt.h"
#include "platform/services/Resources.h"
#include "platform/services/Strings.h"
#include "platform/ui/MFMailComposeViewController.h"
#include "platform/ui/MFMessageComposeViewController.h"
#include "platform/ui/SLComposeViewController.h"
#include "platform/ui/UIApplication.h"
#include "tests/support/ScreenTest.h"
#include <QUrlQuery>
#include "tests/ui_layer/DemoScene.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace quovan {
namespace {

using Lines = std::vector<std::string>;

TEST(Lifecycle, WindowStatesBecomeTheApplicationsStates)
{
    ApplicationLifecycle l;
    Lines events;
    QObject::connect(&l, &ApplicationLifecycle::willResignActive, [&] { events.push_back("resign"); });
    QObject::connect(&l, &ApplicationLifecycle::didEnterBackground, [&] { events.push_back("background"); });
    QObject::connect(&l, &ApplicationLifecycle::willEnterForeground, [&] { events.push_back("foreground"); });
    QObject::connect(&l, &ApplicationLifecycle::didBecomeActive, [&] { events.push_back("active"); });
    QObject::connect(&l, &ApplicationLifecycle::willTerminate, [&] { events.push_back("terminate"); });
    l.launched();
    l.windowActivated();
    l.windowDeactivated(); // another window got the focus
    l.windowActivated();
    l.windowHidden(); // minimised
    l.windowHidden();
    l.windowActivated();
    l.quitting();
    l.quitting();
    EXPECT_EQ(events, (Lines{"active", "resign", "active", "resign", "background", "foreground", "active", "resign", "background", "terminate"}));
    EXPECT_EQ(l.state(), ApplicationLifecycle::State::NotRunning);
}

// Fetches come at the local clock's marks of the period (quarter hours; an
// asked interval that is longer gives its own marks), shown or hidden, one
// for any number of missed marks, none when not running or not asked for.
TEST(Lifecycle, BackgroundFetchesAtTheLocalClocksQuarterHoursShownOrHidden)
{
    const QTimeZone zone("Pacific/Marquesas"); // UTC-9:30: its quarter hours are not UTC's hours
    Calendar::setTimeZoneForTesting(zone);
    QDateTime now(QDate(2026, 12, 19), QTime(8, 7, 30), zone);
    Clock::setNowForTesting([&] { return now; });
    ApplicationLifecycle l;
    std::vector<QTime> fetches;
    QObject::connect(&l, &ApplicationLifecycle::performFetch, [&] { fetches.push_back(now.toTimeZone(zone).time()); });
    for (const auto& [asked, period] : {std::pair{0.0, 900.0}, {15.0, 900.0}, {3600.0, 3600.0}}) {
        l.setMinimumBackgroundFetchInterval(asked);
        EXPECT_EQ(l.fetchPeriod(), period) << asked;
    }
    l.setMinimumBackgroundFetchInterval(15);
    EXPECT_FALSE(l.isFetchTimerRunning()) << "not running yet";
    l.launched();
    l.windowActivated();
    EXPECT_TRUE(l.isFetchTimerRunning()) << "shown";
    EXPECT_EQ(l.nextFetch(), QDateTime(QDate(2026, 12, 19), QTime(8, 15), zone));

    struct Step {
        int seconds;
        void (ApplicationLifecycle::*event)();
        size_t fetched;
    };
    for (const Step& step : {Step{449, nullptr, 0}, {1, nullptr, 1}, {60, &ApplicationLifecycle::windowHidden, 1},
                             {839, nullptr, 1}, {1, nullptr, 2}, {600, &ApplicationLifecycle::windowActivated, 2},
                             {300, nullptr, 3}, {3 * 3600 + 60, nullptr, 4}}) {
        now = now.addSecs(step.seconds);
        if (step.event)
            (l.*step.event)();
        l.fetchIfDue();
        EXPECT_EQ(fetches.size(), step.fetched) << now.toTimeZone(zone).toString().toStdString();
        EXPECT_TRUE(l.isFetchTimerRunning());
    }
    EXPECT_EQ(fetches, (std::vector<QTime>{QTime(8, 15), QTime(8, 30), QTime(8, 45), QTime(11, 46)}));
    EXPECT_EQ(l.nextFetch(), QDateTime(QDate(2026, 12, 19), QTime(12, 0), zone)) << "back on the marks";

    l.setMinimumBackgroundFetchInterval(3600);
    EXPECT_EQ(l.nextFetch(), QDateTime(QDate(2026, 12, 19), QTime(12, 0), zone));
    now = QDateTime(QDate(2026, 12, 19), QTime(12, 0), zone);
    l.fetchIfDue();
    EXPECT_EQ(l.nextFetch(), QDateTime(QDate(2026, 12, 19), QTime(13, 0), zone));

    l.setMinimumBackgroundFetchInterval(ApplicationLifecycle::fetchIntervalNever);
    EXPECT_FALSE(l.isFetchTimerRunning());
    l.setMinimumBackgroundFetchInterval(15);
    l.quitting();
    EXPECT_FALSE(l.isFetchTimerRunning()) << "not after quitting";
    now = now.addSecs(3600);
    l.fetchIfDue();
    EXPECT_EQ(fetches.size(), 5u);
    Clock::setNowForTesting({});
    Calendar::setTimeZoneForTesting(QTimeZone());
}

class Delegate : public UIApplicationDelegate {
public:
    Lines events;
    bool didFinishLaunchingWithOptions(UIApplication*, const QVariantMap&) override
    {
        events.push_back(window() ? "launch with window" : "launch");
        return true;
    }
    void applicationDidBecomeActive(UIApplication*) override { events.push_back("active"); }
    void applicationDidEnterBackground(UIApplication*) override { events.push_back("background"); }
    void applicationWillTerminate(UIApplication*) override { events.push_back("terminate"); }
    void didReceiveLocalNotification(UIApplication*, const LocalNotification& n) override
    {
        events.push_back("notification " + n.alertBody.toStdString());
    }
};

TEST(Lifecycle, BadgeAndNotificationsGoThroughTheNotificationCentre)
{
    NotificationCenter::resetSharedForTesting();
    auto delegate = std::make_shared<Delegate>();
    UIApplication* app = UIApplication::sharedApplication();
    app->resetForTesting();
    app->launch(delegate, QString());
    app->setApplicationIconBadgeNumber(42);
    EXPECT_EQ(NotificationCenter::shared().applicationIconBadgeNumber(), 42);
    EXPECT_EQ(app->applicationIconBadgeNumber(), 42);
    LocalNotification n;
    n.alertBody = QStringLiteral("80%% of quota");
    app->presentLocalNotificationNow(n);
    settle();
    EXPECT_EQ(delegate->events, (Lines{"launch", "notification 80%% of quota"}));
    app->resetForTesting();
}

TEST(Lifecycle, LaunchBuildsTheWindowFromTheMainStoryboard)
{
    auto log = makeLog();
    UIStoryboard::registerStoryboard(QStringLiteral("Main"), [log](UIStoryboard& sb) {
        sb.addScene(QStringLiteral("Root"), [log] { return std::make_shared<RecordingVC>("Root", log); });
        sb.setInitialScene(QStringLiteral("Root"));
    });
    auto delegate = std::make_shared<Delegate>();
    UIApplication* app = UIApplication::sharedApplication();
    app->resetForTesting();
    EXPECT_TRUE(app->launch(delegate, QStringLiteral("Main")));
    ASSERT_NE(delegate->window(), nullptr);
    EXPECT_EQ(delegate->window()->rootViewController()->title(), QStringLiteral("Root"));
    EXPECT_TRUE(delegate->window()->isVisible());
    EXPECT_EQ(app->applicationState(), UIApplicationStateActive);
    delegate->window()->hide();
    EXPECT_EQ(app->applicationState(), UIApplicationStateBackground);
    app->lifecycle().quitting();
    EXPECT_EQ(delegate->events, (Lines{"launch with window", "active", "background", "terminate"}));
    EXPECT_EQ(*log, (Lines{"Root.load", "Root.willAppear", "Root.didAppear"}));
    app->resetForTesting();
}

struct ResourceFolder {
    QTemporaryDir dir;
    ResourceFolder()
    {
        write(QStringLiteral("Localizable-de.plist"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
              "<key>Back</key><string>Zur\xc3\xbc" "ck</string><key>Cancel</key><string></string></dict></plist>");
        QDir(dir.path()).mkpath(QStringLiteral("html"));
        write(QStringLiteral("html/QuovanEmail.html"), "<p>Nutzung \xe2\x80\x93 %@</p>");
        write(QStringLiteral("Bad.html"), "\xff\xfe not utf-8");
        Resources::setRootForTesting(dir.path());
        Strings::setLocaleForTesting(QLocale(QStringLiteral("de_DE")));
    }
    ~ResourceFolder() { Resources::setRootForTesting(QString()); }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST(Resources, StringsFallBackToTheEnglishKey)
{
    ResourceFolder r;
    EXPECT_EQ(localizedString(QStringLiteral("Back")), QStringLiteral("Zur\u00fcck"));
    EXPECT_EQ(localizedString(QStringLiteral("Projected Unknown")), QStringLiteral("Projected Unknown"));
    EXPECT_EQ(localizedString(QStringLiteral("Cancel")), QStringLiteral("Cancel")) << "an empty translation counts as none";
    Strings::setLocaleForTesting(QLocale(QStringLiteral("fr_FR")));
    EXPECT_EQ(localizedString(QStringLiteral("Back")), QStringLiteral("Back"));
}

TEST(Resources, NamedResourcesAreFoundByNameAndType)
{
    ResourceFolder r;
    EXPECT_TRUE(Resources::pathForResource(QStringLiteral("QuovanEmail"), QStringLiteral("html")).endsWith(QStringLiteral("html/QuovanEmail.html")));
    EXPECT_EQ(Resources::stringWithContentsOfResource(QStringLiteral("QuovanEmail"), QStringLiteral("html")),
              QStringLiteral("<p>Nutzung \u2013 %@</p>"));
    EXPECT_FALSE(Resources::stringWithContentsOfResource(QStringLiteral("Bad"), QStringLiteral("html"))) << "not UTF-8";
    EXPECT_FALSE(Resources::stringWithContentsOfResource(QStringLiteral("Missing"), QStringLiteral("html")));
    EXPECT_TRUE(Resources::pathForResource(QStringLiteral("../QuovanEmail"), QStringLiteral("html")).isEmpty());
    EXPECT_TRUE(Resources::pathForResource(QStringLiteral("html/QuovanEmail"), QStringLiteral("html")).isEmpty());
    EXPECT_FALSE(Resources::applicationVersion().isEmpty());
}

TEST(MailComposer, MessageTextCannotAddHeaders)
{
    MailMessage m;
    m.toRecipients = {QStringLiteral("user@example.org"), QStringLiteral("evil@example.org\r\nBcc: spy@example.org"),
                      QStringLiteral("<x>@example.org")};
    m.subject = QStringLiteral("Data Usage Details\r\nBcc: spy@example.org");
    m.body = QStringLiteral("<html><body>1.5 GB</body></html>");
    m.isHTML = true;
    const QByteArray text = MailComposer::buildMessage(m, QDateTime(QDate(2026, 12, 19), QTime(1, 2, 3), Qt::UTC));
    const QList<QByteArray> lines = text.split('\n');
    int bcc = 0;
    for (const QByteArray& l : lines)
        bcc += l.startsWith("Bcc:");
    EXPECT_EQ(bcc, 0);
    EXPECT_TRUE(text.contains("To: user@example.org\r\n"));
    EXPECT_TRUE(text.contains("Subject: Data Usage Details Bcc: spy@example.org\r\n"));
    EXPECT_TRUE(text.contains("Date: Sat, 19 Dec 2026 01:02:03 +0000\r\n"));
    EXPECT_TRUE(text.contains("Content-Type: text/html; charset=UTF-8"));
    const QByteArray body = text.mid(text.indexOf("\r\n\r\n") + 4).trimmed();
    EXPECT_EQ(QByteArray::fromBase64(body), m.body.toUtf8());

    m.subject = QStringLiteral("Verbrauch \u00fcber 80 %");
    const QByteArray encoded = MailComposer::buildMessage(m, QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(encoded.contains("Subject: =?UTF-8?B?" + QStringLiteral("Verbrauch \u00fcber 80 %").toUtf8().toBase64() + "?="));
}

TEST(MailtoLink, EncodesTheMessageAndKeepsOnlyPlainAddresses)
{
    const QUrl link = mailtoLink({QStringLiteral(" ann@example.org "), QStringLiteral("Bob <bob@example.org>"),
                                  QStringLiteral("x@y.org?bcc=eve@example.org"), QStringLiteral("cc@example.org")},
                                 QStringLiteral("Usage\r\nBcc: eve@example.org\x01 & more ?=#"),
                                 QStringLiteral("Total used: 1.5 GB\nSent & received: 20%\r\nÜberall \u20ac"));
    ASSERT_TRUE(link.isValid());
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(link.path(), QStringLiteral("ann@example.org,cc@example.org"));
    const QUrlQuery query(link);
    EXPECT_EQ(query.queryItems().size(), 2) << "no address can add a query item";
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Usage Bcc: eve@example.org & more ?=#"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("Total used: 1.5 GB\r\nSent & received: 20%\r\nÜberall \u20ac"));
    const QByteArray encoded = link.toEncoded();
    EXPECT_TRUE(encoded.contains("%0D%0A")) << encoded.constData();
    for (char c : encoded)
        EXPECT_TRUE(c > 0x20 && c < 0x7f) << "every byte is printable ASCII: " << encoded.constData();

    EXPECT_EQ(mailtoLink({}, QString(), QString()).toEncoded(), QByteArray("mailto:"));
}

TEST(UIApplication, AddressesGoToTheInstalledOpenerAndOnlyKnownSchemesOpen)
{
    std::vector<QUrl> opened;
    bool answer = true;
    UIApplication::setURLOpener([&](const QUrl& url) {
        opened.push_back(url);
        return answer;
    });
    UIApplication* app = UIApplication::sharedApplication();
    EXPECT_TRUE(app->openURL(QUrl(QStringLiteral("mailto:ann@example.org"))));
    EXPECT_FALSE(app->openURL(QUrl(QStringLiteral("file:///etc/passwd")))) << "a scheme we do not open";
    answer = false;
    EXPECT_FALSE(app->openURL(QUrl(QStringLiteral("https://example.org/")))) << "the opener's failure is the answer";
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("https://example.org/")));
    UIApplication::setURLOpener([](const QUrl&) { return false; });
}

TEST(MailComposer, NothingConfiguredMeansNoComposer)
{
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());
    EXPECT_EQ(MFMailComposeViewController::make(), nullptr);
    EXPECT_EQ(MFMessageComposeViewController::make(), nullptr);
    EXPECT_FALSE(SLComposeViewController::isAvailableForServiceType(SLServiceTypeTwitter));
    EXPECT_EQ(SLComposeViewController::composeViewControllerForServiceType(SLServiceTypeFacebook), nullptr);
}

class MailDelegate : public MFMailComposeViewControllerDelegate {
public:
    std::vector<int> results;
    void mailComposeControllerDidFinishWithResult(MFMailComposeViewController* c, int result, const QString&) override
    {
        results.push_back(result);
        c->dismissViewControllerAnimated(true);
    }
};

// The mail command for a test's length: the process's one defaults keep
// settings for the tests that follow.
struct MailCommandSetting {
    explicit MailCommandSetting(const QString& command) { set(command); }
    ~MailCommandSetting() { UserDefaults::standard().removeObjectForKey(MailComposer::mailCommandSettingKey()); }
    void set(const QString& command) { UserDefaults::standard().setObject(command, MailComposer::mailCommandSettingKey()); }
};

// A spawned command's end comes when it comes: this waits for the event, the
// test's own time limit bounding it.
bool waitForEvent(const std::function<bool()>& done) { return QTest::qWaitFor(done, 300000); }

TEST(MailComposer, SendHandsTheMessageToTheConfiguredCommand)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("sent.eml"));
    MailCommandSetting command(QStringLiteral("tee ") + out);
    ASSERT_TRUE(MFMailComposeViewController::canSendMail());

    auto root = std::make_shared<UIViewController>();
    UIWindow window;
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    auto mail = MFMailComposeViewController::make();
    ASSERT_NE(mail, nullptr);
    auto delegate = std::make_shared<MailDelegate>();
    mail->setMailComposeDelegate(delegate);
    mail->setSubject(QStringLiteral("Data Usage Details"));
    mail->setToRecipients({QStringLiteral("me@example.org")});
    mail->setMessageBody(QStringLiteral("<b>usage</b>"), true);
    root->presentViewController(mail, true);
    EXPECT_FALSE(isBlankImage(grabView(&window)));
    mail->send();
    ASSERT_TRUE(waitForEvent([&] { return !delegate->results.empty(); }));
    EXPECT_EQ(delegate->results, std::vector<int>{MFMailComposeResultSent});
    EXPECT_EQ(root->presentedViewController(), nullptr);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray sent = f.readAll();
    EXPECT_TRUE(sent.contains("Subject: Data Usage Details\r\n"));
    EXPECT_TRUE(sent.contains("To: me@example.org\r\n"));

    // A command that fails does not finish the composer: it says so and stays; Cancel sends nothing.
    command.set(QStringLiteral("false"));
    auto failing = MFMailComposeViewController::make();
    failing->setMailComposeDelegate(delegate);
    failing->send();
    EXPECT_TRUE(waitForEvent([] { return !UIAlertView::visibleAlertViews().empty(); }));
    dismissShownAlertsAndSheets();
    auto cancelled = MFMailComposeViewController::make();
    cancelled->setMailComposeDelegate(delegate);
    cancelled->cancel();
    EXPECT_EQ(delegate->results, (std::vector<int>{MFMailComposeResultSent, MFMailComposeResultCancelled}));
}

std::vector<QString> capturedLog;
void captureLog(const QString& line) { capturedLog.push_back(line); }

TEST(Analytics, ScreensAndEventsReachTheDispatcherAndTheIdentifierIsNeverLogged)
{
    setLogSinkForTesting(captureLog);
    const QString id = QStringLiteral("UA-00000000-1");
    Analytics& a = Analytics::sharedInstance();
    a.setTrackUncaughtExceptions(true);
    a.setDispatchInterval(30);
    auto tracker = a.trackerWithTrackingId(id);
    EXPECT_EQ(a.defaultTracker(), tracker);
    EXPECT_EQ(a.trackerWithTrackingId(QStringLiteral("UA-2")) == tracker, false);
    EXPECT_EQ(a.defaultTracker(), tracker) << "the first tracker made stays the default";
    std::vector<AnalyticsHit> sent;
    a.setDispatcher([&](const std::vector<AnalyticsHit>& hits) { sent.insert(sent.end(), hits.begin(), hits.end()); });

    class Summary : public AnalyticsTrackedViewController {
    public:
        void viewDidLoad() override { setScreenName(QStringLiteral("Summary (Pro)")); }
    };
    auto screen = std::make_shared<Summary>();
    UIWindow window;
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    tracker->sendEvent(QStringLiteral("Speed Test"), QStringLiteral("Start"), QStringLiteral("WiFi"));
    a.dispatch();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, AnalyticsHit::Type::ScreenView);
    EXPECT_EQ(sent[0].screenName, QStringLiteral("Summary (Pro)"));
    EXPECT_EQ(sent[1].category, QStringLiteral("Speed Test"));
    EXPECT_TRUE(a.pendingHits().empty());
    a.setOptOut(true);
    tracker->sendView(QStringLiteral("About"));
    EXPECT_TRUE(a.pendingHits().empty());

    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    QTemporaryDir dir;
    CrashReporter::sharedReporter().setMarkerFolderForTesting(dir.path());
    EXPECT_TRUE(CrashReporter::sharedReporter().startWithApiKey(key));
    for (const QString& line : capturedLog) {
        EXPECT_FALSE(line.contains(id));
        EXPECT_FALSE(line.contains(key));
    }
    setLogSinkForTesting(nullptr);
    a.resetForTesting();
}

TEST(CrashReporter, KeysAreCheckedAndAnUncleanEndIsNoticedNextTime)
{
    for (const char* bad : {"", "0123456789ABCDEF0123456789ABCDEF01234567", "0123", "0123456789abcdef0123456789abcdef0123456z"})
        EXPECT_FALSE(CrashReporter::isValidApiKey(QString::fromLatin1(bad))) << bad;
    QTemporaryDir dir;
    CrashReporter& r = CrashReporter::sharedReporter();
    r.resetForTesting();
    r.setMarkerFolderForTesting(dir.path());
    EXPECT_FALSE(r.startWithApiKey(QStringLiteral("not a key")));
    EXPECT_FALSE(r.isStarted());
    const QString key(40, QLatin1Char('a'));
    ASSERT_TRUE(r.startWithApiKey(key));
    EXPECT_FALSE(r.didCrashInLastSession());
    // The process "dies" here: the next start finds the marker.
    r.resetForTesting();
    ASSERT_TRUE(r.startWithApiKey(key));
    EXPECT_TRUE(r.didCrashInLastSession());
    r.sessionEnded();
    r.resetForTesting();
    ASSERT_TRUE(r.startWithApiKey(key));
    EXPECT_FALSE(r.didCrashInLastSession());
}

TEST(RatingPrompt, AsksOnlyWhenUsesAndEventsAreReachedAndNotDeclined)
{
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    RatingPrompt::Rules rules; // 20 uses, 20 events
    rules.timeBeforeReminding = 5;
    struct Case {
        const char* name;
        RatingPrompt::Counts counts;
        bool asks;
    };
    RatingPrompt::Counts ready{25, 20, now.addDays(-30), QDateTime(), false, false};
    auto with = [&](auto change) {
        RatingPrompt::Counts c = ready;
        change(c);
        return c;
    };
    const std::vector<Case> cases{
        {"both reached", ready, true},
        {"no significant events (the program reports none)", with([](auto& c) { c.events = 0; }), false},
        {"too few uses", with([](auto& c) { c.uses = 19; }), false},
        {"declined", with([](auto& c) { c.declined = true; }), false},
        {"already rated", with([](auto& c) { c.rated = true; }), false},
        {"reminder 4 days ago", with([&](auto& c) { c.reminderRequested = now.addDays(-4); }), false},
        {"reminder 5 days ago", with([&](auto& c) { c.reminderRequested = now.addDays(-5); }), true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(RatingPrompt::shouldPrompt(k.counts, rules, now), k.asks) << k.name;
}

TEST(RatingPrompt, LaunchesAreCountedAndTheAnswerIsKept)
{
    RatingPrompt& p = RatingPrompt::shared();
    p.setAppId(QStringLiteral("123456"));
    p.setUsesUntilPrompt(2);
    p.setSignificantEventsUntilPrompt(0);
    std::function<void(RatingPrompt::Choice)> pending;
    int asked = 0;
    p.setPresenter([&](std::function<void(RatingPrompt::Choice)> answer) {
        ++asked;
        pending = std::move(answer);
    });
    p.appLaunched(true);
    EXPECT_EQ(asked, 0);
    p.appEnteredForeground(false);
    EXPECT_EQ(asked, 0) << "may not prompt";
    p.appEnteredForeground(true);
    ASSERT_EQ(asked, 1);
    EXPECT_EQ(p.counts().uses, 3);
    pending(RatingPrompt::Choice::Decline);
    p.appEnteredForeground(true);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(p.counts().declined);
    EXPECT_FALSE(p.rateApp()) << "no review page configured";
}

} // namespace
} // namespace quovan
