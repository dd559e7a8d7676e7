#include "platform/kernel/BootTime.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>

namespace quovan {

std::optional<qint64> parseProcStatBootTime(const QByteArray& procStat)
{
    for (const QByteArray& line : procStat.split('\n')) {
        if (!line.startsWith("btime "))
            continue;
        bool ok = false;
        const qint64 seconds = line.mid(6).trimmed().toLongLong(&ok);
        if (!ok || seconds < 0)
            return std::nullopt;
        return seconds;
    }
    return std::nullopt;
}

namespace {

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // /proc files report size 0: read up to a bound, a page at a time, since
    // the kernel makes a buffer of the size asked for each read of /proc/sys.
    QByteArray out;
    while (out.size() < (1 << 20)) {
        const QByteArray part = file.read(4096);
        if (part.isEmpty())
            break;
        out += part;
    }
    return out;
}

struct Remembered {
    QByteArray bootId;
    qint64 bootTime = 0;
};

// The state file: the boot id on the first line, the boot time on the second.
std::optional<Remembered> readState(const QString& path)
{
    const QList<QByteArray> lines = readSmallFile(path).split('\n');
    if (lines.size() < 2 || lines[0].trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    Remembered state{lines[0].trimmed(), lines[1].trimmed().toLongLong(&ok)};
    if (!ok)
        return std::nullopt;
    return state;
}

bool writeState(const QString& path, const Remembered& state)
{
    return writeFileAtomically(path, state.bootId + '\n' + QByteArray::number(state.bootTime) + '\n');
}

} // namespace

std::optional<qint64> readBootTime(const BootTimeFiles& files)
{
    const std::optional<qint64> read = parseProcStatBootTime(readSmallFile(files.procStat));
    if (!read)
        return std::nullopt;
    const QByteArray bootId = readSmallFile(files.bootId).trimmed();
    if (bootId.isEmpty())
        return read;
    const QString statePath = files.state.isEmpty() ? dataDirectory() + QStringLiteral("/boot-time") : files.state;
    const std::optional<Remembered> known = readState(statePath);
    if (known && known->bootId == bootId)
        return known->bootTime;
    if (!writeState(statePath, Remembered{bootId, *read}))
        systemLog(QStringLiteral("cannot remember the boot time in %1").arg(statePath));
    return read;
}

namespace {
std::mutex g_bootLock;
BootTimeSource g_bootOverride;
} // namespace

BootTimeSource defaultBootTimeSource()
{
    std::lock_guard<std::mutex> lock(g_bootLock);
    if (g_bootOverride)
        return g_bootOverride;
    return [] { return readBootTime(); };
}

void setDefaultBootTimeSourceForTesting(BootTimeSource source)
{
    std::lock_guard<std::mutex> lock(g_bootLock);
    g_bootOverride = std::move(source);
}

} // namespace quovan
