#pragma once
// Pings one host once on a worker thread and reports the outcome to its
// delegate on the main thread, without waiting for the delegate.
//
// Made through create(): the worker holds the pinger until its report has been
// delivered, so the owner may drop it at any time, even inside the callback.
// One ping at a time per pinger; start the next one from the callback.
#include "toolkit/net/Guarded.h"
#include "toolkit/net/VazError.h"
#include "toolkit/net/VazNet.h"

#include <QString>
#include <QtGlobal>
#include <memory>
#include <sys/time.h>

namespace quovan {

class VazPing;

// Codes of the error object handed to the delegate (domain PingError::domain);
// a reply is reported with no error object.
struct PingError {
    enum : int {
        NoSocket = 2,     // the ICMP socket was not made, or its time-outs were not set
        NotSent = 4,      // the echo was not sent whole
        Unresolved = 8,   // the host name did not resolve
        TimedOut = 11,    // no accepted reply within 3 seconds
        TooSoon = 100,    // the send interval has not passed since the last echo
        NotWritable = 101 // the socket was not writable at once
    };
    static QString domain() { return QStringLiteral("com.tarvik.neoping"); }
};

class VazPingDelegate {
public:
    virtual ~VazPingDelegate() = default;
    // A delegate that answers false here hears nothing, replies included.
    virtual bool respondsToVazPingError() const { return true; }
    // Main thread. error is null for a reply; then ping.responseAddr() and
    // ping.responseTime() hold its sender and round-trip time.
    virtual void VazPingError(VazPing& ping, const VazError* error) {}
};

class VazPing : public std::enable_shared_from_this<VazPing> {
public:
    static std::shared_ptr<VazPing> create();
    static std::shared_ptr<VazPing> createWithDelegate(std::shared_ptr<VazPingDelegate> delegate);
    ~VazPing();
    VazPing(const VazPing&) = delete;
    VazPing& operator=(const VazPing&) = delete;

    // The delegate is held strongly; the raw-pointer form is for delegates
    // whose lifetime is managed elsewhere (they must outlive every report).
    void setDelegate(std::shared_ptr<VazPingDelegate> delegate);
    void setDelegate(VazPingDelegate* delegate);
    std::shared_ptr<VazPingDelegate> delegate() const;

    // Keeps the host (name or dotted address) and starts the worker; returns at once.
    void pingHost(const QString& host);

    quint32 responseAddr() const { return responseAddr_; } // network byte order; 0 until a reply
    double responseTime() const { return responseTime_; }  // milliseconds; 0.0 until a reply
    QString hostUrl() const;

    // The worker's steps (public so that tests can drive them).
    void startPing();
    static bool checkForTimeout(const timeval& start, const timeval& now); // 3.000000 s passed
    void updateStatus(int code);
    void callDelegate(const VazError* error);

    static constexpr int kTimeoutSeconds = 3;

private:
    VazPing();

    Guarded<std::shared_ptr<VazPingDelegate>> delegate_;
    Guarded<QString> hostUrl_;
    VazNet net_;
    quint32 responseAddr_ = 0;
    double responseTime_ = 0.0;
};

} // namespace quovan
