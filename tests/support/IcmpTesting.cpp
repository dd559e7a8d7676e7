#include "tests/support/IcmpTesting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quovan {

bool spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

namespace {

bool capabilities(__user_cap_data_struct (&data)[2], bool write)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(write ? SYS_capset : SYS_capget, &header, data) == 0;
}

bool setNetRaw(bool on)
{
    __user_cap_data_struct data[2] = {};
    if (!capabilities(data, false))
        return false;
    const unsigned bit = 1u << CAP_NET_RAW; // below 32: the first word
    if (on)
        data[0].effective |= bit;
    else
        data[0].effective &= ~bit;
    return capabilities(data, true);
}

} // namespace

WithoutNetRaw::WithoutNetRaw() : ok_(setNetRaw(false)) {}

WithoutNetRaw::~WithoutNetRaw()
{
    if (ok_)
        setNetRaw(true);
}

} // namespace quovan
