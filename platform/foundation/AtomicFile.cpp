#include "platform/foundation/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace quovan {

namespace {

void fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
}

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        fail(error, QStringLiteral("%1: cannot create the folder").arg(folder));
        return false;
    }
    // Unbuffered, so that every write reaches the file system here and its
    // failure is seen: commit() does not notice a failed flush of the buffer,
    // and on a full disk it would put an empty file in place of the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    QString failure;
    if (file.write(bytes) != bytes.size() || file.error() != QFileDevice::NoError)
        failure = file.errorString();
    else if (::fsync(file.handle()) != 0)
        failure = QString::fromLocal8Bit(std::strerror(errno));
    if (!failure.isEmpty() || !file.commit()) {
        fail(error, QStringLiteral("%1: %2").arg(path, failure.isEmpty() ? file.errorString() : failure));
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace quovan
