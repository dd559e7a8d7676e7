#include "tests/support/PrivateDbus.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

namespace quovan {

PrivateDbus::PrivateDbus()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    installed_ = !program.isEmpty();
    if (!installed_ || !dir_.isValid())
        return;
    daemon_.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                            QStringLiteral("--address=unix:dir=") + dir_.path()});
    if (!daemon_.waitForStarted(5000))
        return;
    const QDeadlineTimer deadline(5000);
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(int(deadline.remainingTime()))) {
    }
    if (daemon_.canReadLine())
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateDbus::~PrivateDbus()
{
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
}

} // namespace quovan
