#pragma once
// The time the system booted, whole seconds since the epoch.
//
// /proc/stat "btime" is derived from the wall clock, so it moves when the
// clock is stepped. Paired with the kernel's boot id and remembered in a small
// file, the boot time first seen for a boot id is reported for as long as that
// boot lasts: a clock step is never taken for a restart.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace quovan {

struct BootTimeFiles {
    QString procStat = QStringLiteral("/proc/stat");
    QString bootId = QStringLiteral("/proc/sys/kernel/random/boot_id");
    QString state;  // remembered boot; empty: "boot-time" in the data folder
};

// The "btime" line of /proc/stat text; nullopt when missing or malformed.
std::optional<qint64> parseProcStatBootTime(const QByteArray& procStat);

// The boot time of the running system per the rule above; nullopt when
// /proc/stat gives none. Without a boot id (or an unwritable state file) the
// value read is reported as it is. A boot time in the future is reported as read.
std::optional<qint64> readBootTime(const BootTimeFiles& files = {});

// The function every reader asks for the boot time: readBootTime() unless one
// was set for testing (an empty function restores it).
using BootTimeSource = std::function<std::optional<qint64>()>;
BootTimeSource defaultBootTimeSource();
void setDefaultBootTimeSourceForTesting(BootTimeSource source);

} // namespace quovan
