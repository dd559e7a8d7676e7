#pragma once
// A usage-model test bench: fresh data and config folders, a fixed clock in a
// chosen zone, scripted kernel counters, boot time and reachability, and the
// process-wide stores dropped before and after.
#include "platform/kernel/LinkCounters.h"
#include "toolkit/net/ByteCount.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>
#include <memory>
#include <optional>

namespace quovan {

class UsageBench {
public:
    UsageBench();
    ~UsageBench();
    UsageBench(const UsageBench&) = delete;
    UsageBench& operator=(const UsageBench&) = delete;

    // Scripted counters as the reader will see them on its next read.
    void setCounts(ByteCount cellIn, ByteCount cellOut, ByteCount wifiIn, ByteCount wifiOut);
    void setReadResult(int result) { readResult_ = result; } // CounterReadResult
    void setWifiPresent(bool present) { wifiPresent_ = present; } // "en0" listed or not
    void setBootTime(std::optional<QDateTime> boot) { boot_ = boot; }
    void setReachability(int status) { reachability_ = status; }
    void setNow(const QDateTime& now);
    QDateTime now() const { return now_; }
    void advance(qint64 seconds) { setNow(now_.addSecs(seconds)); }
    int reads() const { return reads_; }

    // Drops the process-wide model, store, defaults, notification centre and
    // the services a launch configures,
    // as a restart of the program would (the files stay).
    static void restartProgram();

    QString dataHome() const;
    QString documents() const;
    QString preferences() const;

private:
    QTemporaryDir dir_;
    QByteArray oldData_, oldConfig_;
    std::shared_ptr<CounterSource> source_;
    ByteCount counts_[4] = {0, 0, 0, 0};
    int readResult_ = 0;
    bool wifiPresent_ = true;
    int reads_ = 0;
    std::optional<QDateTime> boot_;
    int reachability_ = 0;
    QDateTime now_;
};

// Limits the size of files this process writes for its lifetime, so that a
// write fails part-way as on a full disk (SIGXFSZ ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    bool ok() const { return ok_; }

private:
    unsigned long long previous_ = 0;
    bool ok_ = false;
};

} // namespace quovan
