#pragma once
// A dbus-daemon of the test's own. It listens in a temporary folder that goes
// with it, so a killed daemon leaves no socket behind.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quovan {

class PrivateDbus {
public:
    PrivateDbus();
    ~PrivateDbus();
    PrivateDbus(const PrivateDbus&) = delete;
    PrivateDbus& operator=(const PrivateDbus&) = delete;

    bool installed() const { return installed_; }
    // Empty when the daemon is not installed or did not start.
    QString address() const { return address_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    bool installed_ = false;
    QString address_;
};

} // namespace quovan
