#include "tests/support/Netns.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <atomic>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace quovan {

bool shell(const QString& command, QString* out)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("/bin/sh", {"-c", command});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (out)
        *out = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

namespace {
std::atomic<int> g_counter{0};
}

NetNamespace::NetNamespace()
    : name_(QStringLiteral("qv%1-%2").arg(::getpid()).arg(g_counter++))
{
    ok_ = shell("ip netns add " + name_) && exec("ip link set lo up");
}

NetNamespace::~NetNamespace()
{
    if (ok_)
        shell("ip netns del " + name_);
}

bool NetNamespace::exec(const QString& command, QString* out) const
{
    QString quoted = command;
    quoted.replace("'", "'\\''");
    return shell("ip netns exec " + name_ + " sh -c '" + quoted + "'", out);
}

bool NetNamespace::waitForCarrier(const QString& link, bool up) const
{
    QDeadlineTimer deadline(5000);
    do {
        QString out;
        if (exec(QStringLiteral("ip -o link show dev ") + link, &out) && out.contains(QLatin1String("LOWER_UP")) == up
            && out.contains(QLatin1String(" state UP ")) == up)
            return true;
    } while (!deadline.hasExpired());
    return false;
}

EnterNetNamespace::EnterNetNamespace(const NetNamespace& ns)
{
    previous_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const QByteArray path = ("/var/run/netns/" + ns.name()).toLocal8Bit();
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    ok_ = previous_ >= 0 && fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
    if (fd >= 0)
        ::close(fd);
}

EnterNetNamespace::~EnterNetNamespace()
{
    if (previous_ >= 0) {
        if (ok_)
            ::setns(previous_, CLONE_NEWNET);
        ::close(previous_);
    }
}

} // namespace quovan
