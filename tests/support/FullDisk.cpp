#include "tests/support/FullDisk.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace quovan {

namespace {

QString lastError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

QString fillerPath(const QString& folder)
{
    return folder + QStringLiteral("/.filler");
}

} // namespace

FullDisk::FullDisk(qint64 bytes)
{
    if (::geteuid() != 0) {
        whyNot_ = QStringLiteral("needs root (mount namespace and tmpfs)");
        return;
    }
    if (!folder_.isValid()) {
        whyNot_ = QStringLiteral("no temporary folder");
        return;
    }
    oldNamespace_ = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    if (oldNamespace_ < 0) {
        whyNot_ = lastError("open the mount namespace");
        return;
    }
    // Only this thread enters the new namespace; the rest of the process keeps
    // seeing the empty folder.
    if (::unshare(CLONE_NEWNS) != 0) {
        whyNot_ = lastError("unshare");
        ::close(oldNamespace_);
        oldNamespace_ = -1;
        return;
    }
    const QByteArray target = QFile::encodeName(folder_.path());
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        whyNot_ = lastError("make mounts private");
        return;
    }
    if (::mount("quovan-full-disk", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        whyNot_ = lastError("mount tmpfs");
        return;
    }
    mounted_ = true;
}

FullDisk::~FullDisk()
{
    if (mounted_)
        ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
    if (oldNamespace_ >= 0) {
        ::setns(oldNamespace_, CLONE_NEWNS);
        ::close(oldNamespace_);
    }
}

bool FullDisk::fill()
{
    if (!mounted_)
        return false;
    const QByteArray name = QFile::encodeName(fillerPath(folder_.path()));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::vector<char> block(4096, 'f');
    for (;;) {
        const ssize_t n = ::write(fd, block.data(), block.size());
        if (n > 0)
            continue;
        const bool full = n < 0 && errno == ENOSPC;
        if (n < 0 && errno == EINTR)
            continue;
        // Single bytes for what a block no longer fits.
        while (full && ::write(fd, block.data(), 1) == 1) {
        }
        ::close(fd);
        return full;
    }
}

void FullDisk::free()
{
    QFile::remove(fillerPath(folder_.path()));
}

} // namespace quovan
