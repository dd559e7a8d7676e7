// The first window as a user waits for it: from the start of the process to
// the map of its first top-level window on an X display of the benchmark's
// own (Xvfb), for a used installation whose store holds 35 days of "History"
// rows (3,361 is a row every 15 minutes; the larger sizes are denser). A bare
// Qt Widgets window started the same way is timed in the same run, each run
// alternating with the program's, and "x_bare" is the ratio of the medians.
// Each run starts from a copy of the same installation and ends with SIGTERM.
//   QUOVAN_STARTUP_RUNS: runs per size (default 9)
//   QUOVAN_STARTUP_COMMAND: what to start instead of the built program
//     (bench/run_startup.sh starts scripts/run.sh, its build check included)
#include "platform/foundation/Clock.h"
#include "platform/store/ObjectStore.h"
#include "tests/support/BenchMain.h"
#include "usage/model/QuovanStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace quovan {
namespace {

using Clock = std::chrono::steady_clock;

// Xvfb on a display number it picks itself (-displayfd), watched for the map
// of any top-level window.
class Display {
public:
    Display()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        std::vector<const char*> argv{"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr, const_cast<char**>(argv.data()), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            ::close(fds[0]);
            server_ = 0;
            return;
        }
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty())
            return;
        name_ = ":" + number;
        connection_ = xcb_connect(name_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        ok_ = true;
    }
    ~Display()
    {
        if (connection_)
            xcb_disconnect(connection_);
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
    }
    bool ok() const { return ok_; }
    const std::string& name() const { return name_; }

    // Drops what came before, so the next wait sees only the next window.
    void drain()
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(connection_))
            std::free(e);
    }
    // The time of the next map of a top-level window; nullopt past the deadline.
    std::optional<Clock::time_point> waitForMap(int ms)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
                const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
                std::free(e);
                if (mapped)
                    return Clock::now();
            }
            if (xcb_connection_has_error(connection_))
                return std::nullopt;
            pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            ::poll(&p, 1, int(std::max<long>(1, left)));
        }
        return std::nullopt;
    }

private:
    pid_t server_ = 0;
    std::string name_;
    xcb_connection_t* connection_ = nullptr;
    bool ok_ = false;
};

QString buildPath(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
}

// An installation of its own: XDG folders below one temporary folder.
struct Installation {
    QTemporaryDir dir;
    QString path(const QString& sub) const { return dir.path() + "/" + sub; }
    QString store() const { return path("data/quovan/Documents/Quovan.sqlite"); }
};

std::vector<std::string> environmentFor(const Installation& inst, const Display& display)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        for (const char* dropped : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "XDG_RUNTIME_DIR=",
                                    "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME="})
            if (entry.rfind(dropped, 0) == 0)
                goto next;
        env.push_back(entry);
    next:;
    }
    env.push_back("DISPLAY=" + display.name());
    for (const char* x : {"RUNTIME_DIR=run", "CONFIG_HOME=config", "DATA_HOME=data", "CACHE_HOME=cache"}) {
        const std::string kv(x);
        const auto eq = kv.find('=');
        env.push_back("XDG_" + kv.substr(0, eq) + "=" + inst.path(QString::fromStdString(kv.substr(eq + 1))).toStdString());
    }
    return env;
}

// Starts argv in the installation; the time to its first window, or nullopt.
// The process ends with SIGTERM either way.
std::optional<double> timeFirstWindow(Display& display, const Installation& inst, const std::vector<std::string>& argv)
{
    QDir().mkpath(inst.path("run"));
    QFile::setPermissions(inst.path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    std::vector<std::string> env = environmentFor(inst, display);
    std::vector<char*> envp, args;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy = argv;
    for (auto& a : copy)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    display.drain();
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return std::nullopt;
    const auto mapped = display.waitForMap(30000);
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        QThread::msleep(50);
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    if (!mapped)
        return std::nullopt;
    return std::chrono::duration<double>(*mapped - start).count();
}

std::vector<std::string> programCommand()
{
    const QString given = qEnvironmentVariable("QUOVAN_STARTUP_COMMAND");
    return {(given.isEmpty() ? buildPath("../quovan") : given).toStdString()};
}

// A used installation: one first run through to its window (settings, store),
// then rows spread over the last 35 days, as a real history would lie.
bool prepare(Display& display, Installation& inst, int rows)
{
    if (!timeFirstWindow(display, inst, {buildPath("../quovan").toStdString()}))
        return false;
    auto ctx = ManagedObjectContext::open(inst.store(), QuovanStore::managedObjectModel());
    if (!ctx)
        return false;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 spanMs = 35LL * 86400 * 1000;
    const QDateTime boot = now.addDays(-40);
    for (int i = 0; i < rows; ++i) {
        ManagedObjectPtr row = ctx->insertNewObject(QStringLiteral("History"));
        row->setValue(now.addMSecs(-spanMs + spanMs * i / std::max(1, rows - 1) - 60000), QStringLiteral("timeStamp"));
        for (const char* key : {"CellIn", "CellOut", "WifiIn", "WifiOut"})
            row->setValue(QVariant::fromValue<quint64>(quint64(i) * 40000), QString::fromLatin1(key));
        row->setValue(boot, QStringLiteral("rebootDate"));
    }
    return ctx->save();
}

// Puts back the installation as prepare left it (each run changes it at quit).
struct Snapshot {
    explicit Snapshot(const Installation& inst) : inst_(inst) { copyTree(inst_.dir.path(), saved_.path()); }
    void restore() const
    {
        for (const char* sub : {"config", "data", "cache"})
            QDir(inst_.path(QString::fromLatin1(sub))).removeRecursively();
        copyTree(saved_.path(), inst_.dir.path());
    }

private:
    static void copyTree(const QString& from, const QString& to)
    {
        for (const char* sub : {"config", "data", "cache"}) {
            const QString root = from + "/" + sub;
            QDir dir(root);
            if (!dir.exists())
                continue;
            std::vector<QString> stack{QString()};
            while (!stack.empty()) {
                const QString rel = stack.back();
                stack.pop_back();
                QDir().mkpath(to + "/" + sub + rel);
                for (const QFileInfo& f : QDir(root + rel).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
                    if (f.isDir())
                        stack.push_back(rel + "/" + f.fileName());
                    else
                        QFile::copy(f.absoluteFilePath(), to + "/" + sub + rel + "/" + f.fileName());
                }
            }
        }
    }
    const Installation& inst_;
    QTemporaryDir saved_;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_FirstWindow(benchmark::State& state)
{
    Display display;
    if (!display.ok()) {
        state.SkipWithError("no virtual X display (apt-get install xvfb)");
        return;
    }
    Installation inst, bareInst;
    if (!prepare(display, inst, int(state.range(0)))) {
        state.SkipWithError("could not prepare a used installation");
        return;
    }
    const Snapshot snapshot(inst);
    const std::vector<std::string> program = programCommand(), bare{buildPath("bench_bare_window").toStdString()};
    std::vector<double> programTimes, bareTimes;
    for (auto _ : state) {
        snapshot.restore();
        const auto b = timeFirstWindow(display, bareInst, bare);
        const auto p = timeFirstWindow(display, inst, program);
        if (!b || !p) {
            state.SkipWithError("no window within 30 s");
            return;
        }
        bareTimes.push_back(*b);
        programTimes.push_back(*p);
        state.SetIterationTime(*p);
    }
    state.counters["rows"] = double(state.range(0));
    state.counters["program_ms"] = median(programTimes) * 1000;
    state.counters["bare_ms"] = median(bareTimes) * 1000;
    state.counters["x_bare"] = median(programTimes) / median(bareTimes);
}

int runs()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QUOVAN_STARTUP_RUNS", &ok);
    return ok && n > 0 ? n : 9;
}

} // namespace
} // namespace quovan

BENCHMARK(quovan::BM_FirstWindow)
    ->Arg(3361)
    ->Arg(100000)
    ->Arg(400000)
    ->Iterations(quovan::runs())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

QUOVAN_BENCHMARK_MAIN()
