// The real program, started offscreen with folders of its own: it samples,
// ends on SIGTERM or SIGINT as on a normal quit, and leaves its rows and
// settings behind; a broken store or a lost display end or go on clearly.
// On a virtual display of its own it is driven into the setup as a user
// does, and ended there.
#include "platform/foundation/Plist.h"
#include "platform/ui/UIDevice.h"
#include "tests/app/SetupWalk.h"
#include "tests/app/VirtualDisplay.h"
#include "tests/support/Netns.h"
#include "tests/support/PythonPlist.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace quovan {
namespace {

QString programPath()
{
    const QString given = qEnvironmentVariable("QUOVAN_BINARY");
    if (!given.isEmpty())
        return given;
    // The test programs live in tests/ below the build tree's top folder.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../quovan"));
}

// A read-only look into the program's store, as another reader would take it.
class StoreReader {
public:
    explicit StoreReader(const QString& path) : name_(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ok_ = db.open();
    }
    ~StoreReader() { QSqlDatabase::removeDatabase(name_); }
    bool ok() const { return ok_; }
    // The first row of the query's answer; empty when there is none.
    QVariantList row(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(name_));
        QVariantList out;
        if (q.exec(sql) && q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << q.value(i);
        return out;
    }

private:
    QString name_;
    bool ok_ = false;
};

// The newest sample of either interface: each row's "currentDate" moves at
// every sample that lists its interface.
const QString kLastSample = QStringLiteral(
    "SELECT max(currentDate) FROM (SELECT currentDate FROM Cellular UNION ALL SELECT currentDate FROM Wifi)");

class Installation {
public:
    Installation()
    {
        QDir(dir_.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(dir_.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.remove(QStringLiteral("DISPLAY"));
        env_.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path() + "/run");
        env_.insert(QStringLiteral("XDG_DATA_HOME"), dir_.path() + "/data");
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path() + "/config");
    }
    QProcessEnvironment& env() { return env_; }
    QString documents() const { return dir_.path() + "/data/quovan/Documents"; }
    QString store() const { return documents() + "/Quovan.sqlite"; }
    QString preferences() const { return dir_.path() + "/config/quovan/preferences.plist"; }
    QString dataHome() const { return dir_.path() + "/data"; }

    QVariantMap readPreferences() const
    {
        if (!QFile::exists(preferences()))
            return {};
        return readPlistFile(preferences()).value_or(QVariant()).toMap();
    }

    // In a network namespace: "ip netns exec" runs the program in its own
    // process (same pid), so signals reach it directly. Without one, as root,
    // a namespace of this installation whose interfaces take both roles: an
    // interface the host does not have is never sampled.
    bool start(const NetNamespace* ns = nullptr)
    {
        if (!ns && ::geteuid() == 0) {
            if (!own_) {
                own_ = std::make_unique<NetNamespace>();
                if (!own_->ok() || !own_->exec(QStringLiteral("ip link add en0 type veth peer name qven0 && ip link add pdp_ip0 type veth peer "
                                                              "name qvpdp0 && ip link set en0 up && ip link set pdp_ip0 up")))
                    own_.reset();
            }
            ns = own_.get();
        }
        process_.setProcessEnvironment(env_);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(dir_.path() + "/stderr.txt", QIODevice::Append);
        if (ns)
            process_.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), ns->name(), programPath()});
        else
            process_.start(programPath(), {});
        return process_.waitForStarted(10000);
    }
    // Waits until the program has taken a sample since the last wait.
    bool waitForSample(int ms = 20000);
    bool waitFor(const std::function<bool()>& done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (done())
                return true;
            if (process_.state() == QProcess::NotRunning)
                return done();
            QThread::msleep(50);
        }
        return false;
    }
    void signal(int s) { ::kill(pid_t(process_.processId()), s); }
    // Also takes the last sample of the run as seen, for the next start.
    bool waitForFinished(int ms = 20000);
    QProcess& process() { return process_; }
    // Everything the program printed on stderr, over all its starts.
    QString standardError() const
    {
        QFile f(dir_.path() + "/stderr.txt");
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }
    ~Installation()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

private:
    QTemporaryDir dir_;
    QProcessEnvironment env_;
    QProcess process_;
    QVariant lastSample_;
    std::unique_ptr<NetNamespace> own_;
};

bool Installation::waitForSample(int ms)
{
    const bool seen = waitFor(
        [this] {
            if (!QFile::exists(store()))
                return false;
            StoreReader reader(store());
            const QVariant at = reader.row(kLastSample).value(0);
            if (at.isNull() || at == lastSample_)
                return false;
            lastSample_ = at;
            return true;
        },
        ms);
    return seen;
}

bool Installation::waitForFinished(int ms)
{
    const bool finished = process_.waitForFinished(ms);
    if (finished && QFile::exists(store()))
        lastSample_ = StoreReader(store()).row(kLastSample).value(0);
    return finished;
}

#define REQUIRE_PROGRAM()                                                                                  \
    do {                                                                                                   \
        if (!QFile::exists(programPath()))                                                                 \
            FAIL() << "the program is not built at " << programPath().toStdString()                       \
                   << " (build the quovan target, or set QUOVAN_BINARY)";                                 \
    } while (0)

class EndsOnSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndsOnSignal, SavesHistoryLastRunAndFirstLaunchSettings)
{
    REQUIRE_PROGRAM();
    Installation inst;
    // The identifiers and the key are settings; the program must never print them.
    const QStringList secrets{QStringLiteral("0123456789abcdef0123456789abcdef01234567"),
                              QStringLiteral("UA-5550123-9"), QStringLiteral("314159265")};
    QDir().mkpath(QFileInfo(inst.preferences()).absolutePath());
    ASSERT_TRUE(writePlistFile(inst.preferences(), QVariantMap{{QStringLiteral("Crash Reporter API Key"), secrets[0]},
                                                               {QStringLiteral("Analytics Tracking ID"), secrets[1]},
                                                               {QStringLiteral("Rating App ID"), secrets[2]}}));
    ASSERT_TRUE(inst.start());
    ASSERT_TRUE(inst.waitForSample()) << inst.standardError().toStdString();
    EXPECT_TRUE(QFile::exists(inst.store()));
    inst.signal(GetParam());
    ASSERT_TRUE(inst.waitForFinished());
    EXPECT_EQ(inst.process().exitStatus(), QProcess::NormalExit) << inst.standardError().toStdString();
    EXPECT_EQ(inst.process().exitCode(), 0) << inst.standardError().toStdString();

    // The first launch's settings, written before the model existed.
    const QVariantMap prefs = inst.readPreferences();
    for (const char* key : {"First Run", "Background Monitoring", "Display Units", "Display Badge",
                            "BillCycle Cell Data", "BillCycle Wifi Data"})
        EXPECT_TRUE(prefs.contains(QString::fromLatin1(key))) << key;

    StoreReader store(inst.store());
    ASSERT_TRUE(store.ok());
    // The start's first reading wrote a "History" row, entering the
    // background on the way out another, with the last-run counts of the
    // same sample.
    EXPECT_EQ(store.row(QStringLiteral("SELECT COUNT(*) FROM History")).value(0).toInt(), 2);
    const QVariantList history =
        store.row(QStringLiteral("SELECT CellIn, CellOut, WifiIn, WifiOut, timeStamp FROM History ORDER BY timeStamp DESC"));
    ASSERT_EQ(history.size(), 5);
    EXPECT_FALSE(history[4].isNull());
    const QVariantList cell = store.row(QStringLiteral("SELECT lastRunInCount, lastRunOutCount, lastRunDate FROM Cellular"));
    const QVariantList wifi = store.row(QStringLiteral("SELECT lastRunInCount, lastRunOutCount, lastRunDate FROM Wifi"));
    ASSERT_EQ(cell.size(), 3);
    ASSERT_EQ(wifi.size(), 3);
    EXPECT_EQ(cell[0], history[0]);
    EXPECT_EQ(cell[1], history[1]);
    EXPECT_EQ(wifi[0], history[2]);
    EXPECT_EQ(wifi[1], history[3]);
    EXPECT_FALSE(cell[2].isNull());
    EXPECT_FALSE(wifi[2].isNull());

    const QString printed = inst.standardError();
    EXPECT_FALSE(printed.contains(QStringLiteral("Unresolved error")));
    for (const QString& secret : secrets)
        EXPECT_FALSE(printed.contains(secret)) << printed.toStdString();
    EXPECT_EQ(prefs.value(QStringLiteral("Crash Reporter API Key")).toString(), secrets[0]) << "settings are kept";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndsOnSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT"); });

TEST(AppProcess, ATerminationSignalFromTheVeryStartIsANormalQuit)
{
    REQUIRE_PROGRAM();
    Installation inst;
    // Started with the signal blocked and sent at once: it is pending before
    // the program has run a line, as one that comes during start-up would be.
    inst.process().setChildProcessModifier([] {
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &term, nullptr);
    });
    ASSERT_TRUE(inst.start());
    inst.signal(SIGTERM);
    ASSERT_TRUE(inst.waitForFinished()) << "the pending signal must reach the program";
    EXPECT_EQ(inst.process().exitStatus(), QProcess::NormalExit) << inst.standardError().toStdString();
    EXPECT_EQ(inst.process().exitCode(), 0) << inst.standardError().toStdString();
    EXPECT_FALSE(inst.standardError().contains(QStringLiteral("Unresolved error")));
}

TEST(AppProcess, ASecondStartOfTheSameInstallationAddsToIt)
{
    REQUIRE_PROGRAM();
    Installation inst;
    for (int run = 1; run <= 2; ++run) {
        ASSERT_TRUE(inst.start());
        ASSERT_TRUE(inst.waitForSample()) << "run " << run;
        inst.signal(SIGTERM);
        ASSERT_TRUE(inst.waitForFinished());
        EXPECT_EQ(inst.process().exitCode(), 0) << inst.standardError().toStdString();
    }
    StoreReader store(inst.store());
    EXPECT_EQ(store.row(QStringLiteral("SELECT COUNT(*) FROM History")).value(0).toInt(), 4) << "two rows each run";
    EXPECT_EQ(store.row(QStringLiteral("SELECT COUNT(*) FROM Cellular")).value(0).toInt(), 1);
}

TEST(AppProcess, AStoreThatIsNotADatabaseEndsItWithTheUnresolvedErrorLine)
{
    REQUIRE_PROGRAM();
    Installation inst;
    QDir().mkpath(inst.documents());
    QFile bad(inst.store());
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray("this is a text file, not a usage store\n").repeated(200));
    bad.close();
    const QByteArray before = [&] { QFile f(inst.store()); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    ASSERT_TRUE(inst.start());
    ASSERT_TRUE(inst.waitForFinished()) << "it stops by itself";
    EXPECT_EQ(inst.process().exitStatus(), QProcess::NormalExit) << "a clear stop, not a crash";
    EXPECT_NE(inst.process().exitCode(), 0);
    const QString err = inst.standardError();
    EXPECT_TRUE(err.contains(QStringLiteral("Unresolved error "))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Quovan.sqlite"))) << "the message names the file";
    QFile after(inst.store());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before) << "the user's file is left as it was";
    EXPECT_FALSE(inst.readPreferences().contains(QStringLiteral("Previous Reboot Date"))) << "stopped before any sample";
}

TEST(AppProcess, ADisplayThatCannotBeOpenedFallsBackToOffscreenAndSaysSo)
{
    REQUIRE_PROGRAM();
    // A display number no server listens on: no X socket of that number,
    // on a path or abstract, is listed by the kernel.
    QFile sockets(QStringLiteral("/proc/net/unix"));
    ASSERT_TRUE(sockets.open(QIODevice::ReadOnly));
    const QString listed = QString::fromLatin1(sockets.readAll());
    int number = 4000 + int(QCoreApplication::applicationPid() % 1000);
    while (listed.contains(QStringLiteral(".X11-unix/X%1\n").arg(number)))
        ++number;
    Installation inst;
    const QString display = QStringLiteral(":%1").arg(number);
    inst.env().remove(QStringLiteral("QT_QPA_PLATFORM"));
    inst.env().insert(QStringLiteral("DISPLAY"), display);
    ASSERT_TRUE(inst.start());
    ASSERT_TRUE(inst.waitForSample()) << inst.standardError().toStdString();
    EXPECT_TRUE(inst.standardError().contains(QStringLiteral("cannot open the display \"%1\"").arg(display)))
        << inst.standardError().toStdString();
    inst.signal(SIGTERM);
    ASSERT_TRUE(inst.waitForFinished());
    EXPECT_EQ(inst.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(inst.process().exitCode(), 0);
    StoreReader store(inst.store());
    EXPECT_EQ(store.row(QStringLiteral("SELECT COUNT(*) FROM History")).value(0).toInt(), 2) << "it still samples and saves";
}

// The program's namespace with an "en0" whose other end is in a peer
// namespace: datagrams to UDP port 9 (dropped, so never answered) are the
// only traffic, since IPv6 is off on both sides.
class WifiPeerPair {
public:
    WifiPeerPair()
    {
        const QString quiet = QStringLiteral(
            "sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1 && "
            "nft add table inet qv && nft add chain inet qv in '{ type filter hook input priority 0; }' && "
            "nft add rule inet qv in udp dport 9 drop");
        ok_ = app.ok() && peer.ok() && app.exec(quiet) && peer.exec(quiet)
              && app.exec(QStringLiteral("ip link add en0 type veth peer name qvpeer0 netns %1").arg(peer.name()))
              && app.exec(QStringLiteral("ip addr add 10.77.1.1/24 dev en0 && ip link set en0 up"))
              && peer.exec(QStringLiteral("ip addr add 10.77.1.2/24 dev qvpeer0 && ip link set qvpeer0 up"))
              && app.waitForCarrier(QStringLiteral("en0"));
    }
    bool ok() const { return ok_; }
    quint64 counter(const char* which) const
    {
        QString out;
        app.exec(QStringLiteral("cat /sys/class/net/en0/statistics/%1").arg(QLatin1String(which)), &out);
        return out.trimmed().toULongLong();
    }
    bool receive(int count, int payload) const { return send(peer, QStringLiteral("10.77.1.1"), count, payload); }
    bool sendOut(int count, int payload) const { return send(app, QStringLiteral("10.77.1.2"), count, payload); }

    NetNamespace app, peer;

private:
    static bool send(const NetNamespace& from, const QString& to, int count, int payload)
    {
        return from.exec(QStringLiteral("python3 -c \"import socket\n"
                                        "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                                        "for _ in range(%2): s.sendto(b'x' * %3, ('%1', 9))\"")
                             .arg(to).arg(count).arg(payload));
    }
    bool ok_ = false;
};

// Real kernel counters: the program runs in a namespace made here whose
// "en0" carries datagrams after its first sample; the rows and counts it
// leaves are the kernel's counters at its samples: one row at the first
// reading of the start, one on the way out.
TEST(AppProcess, RealCountersOfANamespaceReachTheRowsItLeaves)
{
    QUOVAN_REQUIRE_ROOT();
    REQUIRE_PROGRAM();
    WifiPeerPair net;
    ASSERT_TRUE(net.ok());

    Installation inst;
    const quint64 rxStart = net.counter("rx_bytes"), txStart = net.counter("tx_bytes");
    ASSERT_TRUE(inst.start(&net.app));
    ASSERT_TRUE(inst.waitForSample()) << inst.standardError().toStdString();
    const quint64 rxSampled = net.counter("rx_bytes"), txSampled = net.counter("tx_bytes");
    ASSERT_TRUE(net.receive(50, 1000));
    ASSERT_TRUE(net.sendOut(20, 500));
    const quint64 rxBefore = net.counter("rx_bytes"), txBefore = net.counter("tx_bytes");
    inst.signal(SIGTERM);
    ASSERT_TRUE(inst.waitForFinished());
    EXPECT_EQ(inst.process().exitCode(), 0) << inst.standardError().toStdString();
    const quint64 rxAfter = net.counter("rx_bytes"), txAfter = net.counter("tx_bytes");

    StoreReader store(inst.store());
    EXPECT_EQ(store.row(QStringLiteral("SELECT COUNT(*) FROM History")).value(0).toInt(), 2);
    const QVariantList first = store.row(QStringLiteral("SELECT WifiIn, WifiOut FROM History ORDER BY timeStamp LIMIT 1"));
    const QVariantList history = store.row(QStringLiteral("SELECT WifiIn, WifiOut FROM History ORDER BY timeStamp DESC LIMIT 1"));
    const QVariantList wifi = store.row(QStringLiteral("SELECT cycleInCount, cycleOutCount, lastRunInCount, lastRunOutCount FROM Wifi"));
    ASSERT_EQ(first.size(), 2);
    ASSERT_EQ(history.size(), 2);
    ASSERT_EQ(wifi.size(), 4);
    // The start's row: before the datagrams.
    EXPECT_GE(first[0].toULongLong(), rxStart);
    EXPECT_LE(first[0].toULongLong(), rxSampled);
    EXPECT_GE(first[1].toULongLong(), txStart);
    EXPECT_LE(first[1].toULongLong(), txSampled);
    const quint64 in = history[0].toULongLong(), out = history[1].toULongLong();
    EXPECT_GE(in, rxBefore);
    EXPECT_LE(in, rxAfter);
    EXPECT_GE(out, txBefore);
    EXPECT_LE(out, txAfter);
    EXPECT_EQ(wifi[2].toULongLong(), in) << "last-run counts of the same sample";
    EXPECT_EQ(wifi[3].toULongLong(), out);
    // The cycle counts from the first sample's base: at least the datagrams.
    EXPECT_GE(in - wifi[0].toULongLong(), 50u * 1000u);
    EXPECT_GE(out - wifi[1].toULongLong(), 20u * 500u);
}

// The first counter of "Counters.plist" as plistlib reads it.
QJsonObject firstCounterByPlistlib(const QString& path)
{
    const std::optional<QJsonValue> read = readPlistWithPython(path);
    if (!read || !read->isObject())
        return {};
    return read->toObject().value(QStringLiteral("Counters")).toArray().first().toObject();
}

// A Wi-Fi counter whose end date passes while the program runs, with an end
// alert: the alert names this program, the counter freezes at its end with
// the traffic before it, and the file says so at once; the traffic after,
// SIGTERM and a second run leave it at that figure.
TEST(AppProcess, ACounterThatEndsWhileItRunsStaysFrozenAtItsEndAcrossARestart)
{
    QUOVAN_REQUIRE_ROOT();
    REQUIRE_PROGRAM();
    if (!readPlistWithPython(QString()).has_value())
        GTEST_SKIP() << "python3 is needed";
    WifiPeerPair net;
    ASSERT_TRUE(net.ok());
    Installation inst;
    const QString file = inst.documents() + "/Counters.plist";
    const QDateTime end = QDateTime::currentDateTimeUtc().addSecs(20);
    QDir().mkpath(inst.documents());
    const QVariantMap counter{{QStringLiteral("interface"), 2},
                              {QStringLiteral("name"), QStringLiteral("Trip")},
                              {QStringLiteral("start_date"), QDateTime::currentDateTimeUtc()},
                              {QStringLiteral("end_date"), end},
                              {QStringLiteral("alert_on_end"), QByteArray("old handle")}};
    ASSERT_TRUE(writePlistFile(file, QVariantMap{{QStringLiteral("Version"), 1.0},
                                                 {QStringLiteral("Date"), QDateTime::currentDateTimeUtc()},
                                                 {QStringLiteral("Counters"), QVariantList{counter}}}));
    auto fileCounter = [&] {
        const QVariantList list = readPlistFile(file).value_or(QVariant()).toMap().value(QStringLiteral("Counters")).toList();
        return list.isEmpty() ? QVariantMap() : list.first().toMap();
    };

    ASSERT_TRUE(inst.start(&net.app));
    ASSERT_TRUE(inst.waitForSample()) << inst.standardError().toStdString();
    ASSERT_TRUE(inst.waitFor([&] { return fileCounter().contains(QStringLiteral("in")); }, 5000))
        << "the base of the first count is written";
    // The notification centre writes its file at the event loop's first pass.
    QStringList bodies;
    const QString endAlert =
        QStringLiteral("The Data Counter labeled (Trip) has reached the time limit.\n\nPlease open Quovan to get results.");
    EXPECT_TRUE(inst.waitFor(
        [&] {
            bodies.clear();
            const QVariantList scheduled = readPlistFile(inst.dataHome() + "/quovan/notifications.plist")
                                               .value_or(QVariant()).toMap().value(QStringLiteral("Scheduled")).toList();
            for (const QVariant& n : scheduled)
                bodies << n.toMap().value(QStringLiteral("alertBody")).toString();
            return bodies.contains(endAlert);
        },
        5000))
        << bodies.join(QStringLiteral(" | ")).toStdString();

    ASSERT_TRUE(net.receive(50, 1000));
    const quint64 rxAtEnd = net.counter("rx_bytes");
    ASSERT_LT(QDateTime::currentDateTimeUtc(), end.addSecs(-1)) << "the traffic must come before the end date";
    ASSERT_TRUE(inst.waitFor([&] { return fileCounter().value(QStringLiteral("disabled")).toBool(); }, 30000))
        << "the freeze at the end date is written at once";
    ASSERT_TRUE(net.receive(30, 1000)); // after the end
    inst.signal(SIGTERM);
    ASSERT_TRUE(inst.waitForFinished());
    EXPECT_EQ(inst.process().exitCode(), 0) << inst.standardError().toStdString();

    const QJsonObject frozen = firstCounterByPlistlib(file);
    ASSERT_FALSE(frozen.isEmpty()) << "plistlib reads the file";
    EXPECT_EQ(frozen.value(QStringLiteral("disabled")), QJsonValue(true));
    EXPECT_FALSE(frozen.contains(QStringLiteral("end_date")));
    const qint64 savedIn = frozen.value(QStringLiteral("saved_in")).toInteger();
    EXPECT_EQ(quint64(savedIn + frozen.value(QStringLiteral("in")).toInteger()), rxAtEnd)
        << "frozen at the count of its end";
    EXPECT_GE(savedIn, 50 * 1000);

    ASSERT_TRUE(inst.start(&net.app));
    ASSERT_TRUE(inst.waitForSample()) << inst.standardError().toStdString();
    ASSERT_TRUE(net.receive(10, 1000));
    inst.signal(SIGTERM);
    ASSERT_TRUE(inst.waitForFinished());
    EXPECT_EQ(inst.process().exitCode(), 0) << inst.standardError().toStdString();
    const QJsonObject again = firstCounterByPlistlib(file);
    EXPECT_EQ(again.value(QStringLiteral("disabled")), QJsonValue(true));
    EXPECT_EQ(again.value(QStringLiteral("saved_in")).toInteger(), savedIn) << "the second run counts nothing into it";
}

// What the window shows: the nearest of the walk's screens, once it has
// stopped changing between two captures.
struct Shown {
    bool steady = false;
    size_t nearest = 0;
    double differing = 1; // share of pixels unlike the nearest screen
};

Shown waitForScreen(Installation& inst, VirtualDisplay& display, quint32 window, const std::vector<SetupScreen>& screens,
                    size_t wanted)
{
    Shown shown;
    QImage last;
    inst.waitFor(
        [&] {
            const QImage now = display.capture(window);
            shown = Shown();
            for (size_t i = 0; i < screens.size(); ++i)
                if (const double d = differingShare(now, screens[i].image); d < shown.differing) {
                    shown.nearest = i;
                    shown.differing = d;
                }
            shown.steady = !now.isNull() && now == last;
            last = now;
            return shown.steady && shown.nearest == wanted;
        },
        30000);
    return shown;
}

// The cellular settings as plistlib reads them: the default cycle (the
// first of the month), no quota and no adjustment, since only Done stores
// the pages' entries; "Display Badge" 1, which its page stores at once.
void expectSettingsOfAnUnfinishedSetup(const QString& preferences)
{
    const std::optional<QJsonValue> read = readPlistWithPython(preferences);
    ASSERT_TRUE(read.has_value()) << "python3 is needed";
    ASSERT_TRUE(read->isObject()) << read->toString().toStdString();
    const QJsonObject p = read->toObject();
    EXPECT_EQ(p.value(QStringLiteral("First Run")), QJsonValue(true));
    EXPECT_EQ(p.value(QStringLiteral("Display Badge")), QJsonValue(1)) << "stored by the badge page when chosen";
    for (const char* key : {"BillCycle Cell Data", "BillCycle Wifi Data"}) {
        const QJsonObject c = p.value(QString::fromLatin1(key)).toObject();
        EXPECT_EQ(c.value(QStringLiteral("BillCycle Month Day")), QJsonValue(1)) << key;
        EXPECT_FALSE(c.contains(QStringLiteral("BillCycle Quota"))) << key << ": the chosen quota waits for Done";
        EXPECT_FALSE(c.contains(QStringLiteral("BillCycle Adjustment"))) << key;
    }
}

// Ended by SIGTERM on the setup pages, after the how-to pages' Done, with a
// quota chosen (not stored before Done) and the icon badge chosen (stored by
// its page): a normal quit, nothing stored corrupt, and the next start opens
// on the summary ("First Run" was written before the setup) with what the
// pages had stored.
TEST(AppProcess, EndedDuringTheSetupItKeepsWhatThePagesStoredAndStartsNextOnTheSummary)
{
    REQUIRE_PROGRAM();
    VirtualDisplay display;
    if (!display.start())
        GTEST_SKIP() << display.why().toStdString();
    const std::vector<SetupScreen> screens = SetupWalk::record(UIUserInterfaceIdiomPhone);
    ASSERT_EQ(screens.size(), 12u) << "the walk in this process stopped after the " << screens.back().name.toStdString();
    const size_t badgeChosen = screens.size() - 2, summary = screens.size() - 1;

    Installation inst;
    inst.env().remove(QStringLiteral("QT_QPA_PLATFORM"));
    inst.env().insert(QStringLiteral("DISPLAY"), display.name());
    ASSERT_TRUE(inst.start());
    quint32 window = display.waitForWindow(QStringLiteral("Quovan"));
    ASSERT_NE(window, 0u) << inst.standardError().toStdString();
    for (size_t i = 0; i <= badgeChosen; ++i) {
        const Shown shown = waitForScreen(inst, display, window, screens, i);
        ASSERT_TRUE(shown.steady && shown.nearest == i)
            << "waiting for the " << screens[i].name.toStdString() << ", the window is nearest the "
            << screens[shown.nearest].name.toStdString() << " (" << shown.differing * 100 << "% of pixels differ)"
            << inst.standardError().toStdString();
        if (i < badgeChosen) {
            ASSERT_TRUE(display.click(window, *screens[i].tap)) << screens[i].name.toStdString();
        }
    }
    inst.signal(SIGTERM);
    ASSERT_TRUE(inst.waitForFinished());
    EXPECT_EQ(inst.process().exitStatus(), QProcess::NormalExit) << inst.standardError().toStdString();
    EXPECT_EQ(inst.process().exitCode(), 0) << inst.standardError().toStdString();
    expectSettingsOfAnUnfinishedSetup(inst.preferences());
    {
        StoreReader store(inst.store());
        ASSERT_TRUE(store.ok());
        EXPECT_EQ(store.row(QStringLiteral("PRAGMA integrity_check")).value(0).toString(), QStringLiteral("ok"));
        EXPECT_EQ(store.row(QStringLiteral("SELECT COUNT(*) FROM History")).value(0).toInt(), 2) << "the start's row and the quit's";
    }

    ASSERT_TRUE(inst.start());
    window = display.waitForWindow(QStringLiteral("Quovan"));
    ASSERT_NE(window, 0u) << inst.standardError().toStdString();
    const Shown next = waitForScreen(inst, display, window, screens, summary);
    EXPECT_TRUE(next.steady && next.nearest == summary)
        << "the next start shows the " << screens[next.nearest].name.toStdString() << " (" << next.differing * 100
        << "% of pixels differ)";
    ASSERT_TRUE(inst.waitForSample()) << inst.standardError().toStdString();
    inst.signal(SIGTERM);
    ASSERT_TRUE(inst.waitForFinished());
    EXPECT_EQ(inst.process().exitCode(), 0) << inst.standardError().toStdString();
    expectSettingsOfAnUnfinishedSetup(inst.preferences());
    EXPECT_FALSE(inst.standardError().contains(QStringLiteral("Unresolved error")));
}

} // namespace
} // namespace quovan
