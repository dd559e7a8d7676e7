#include "tests/support/UsageFixture.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kernel/BootTime.h"
#include "platform/kernel/Reachability.h"
#include "platform/services/Analytics.h"
#include "platform/services/BackgroundFetch.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/NotificationCenter.h"
#include "usage/model/QuovanStore.h"
#include "usage/model/QuovanUsageModel.h"

#include <QDir>
#include <csignal>
#include <sys/resource.h>

namespace quovan {

UsageBench::UsageBench()
    : oldData_(qgetenv("XDG_DATA_HOME"))
    , oldConfig_(qgetenv("XDG_CONFIG_HOME"))
{
    restartProgram();
    qputenv("XDG_DATA_HOME", (dir_.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir_.path() + "/config").toUtf8());
    setNow(QDateTime(QDate(2024, 5, 10), QTime(12, 0), QTimeZone::utc()));
    boot_ = now_.addSecs(-86400);
    source_ = std::make_shared<FunctionCounterSource>([this](std::vector<LinkCounters>& links) {
        ++reads_;
        if (readResult_ != CounterReadOk)
            return readResult_;
        links.clear();
        LinkCounters cell;
        cell.name = QStringLiteral("pdp_ip0");
        cell.up = true;
        cell.rxBytes = counts_[0];
        cell.txBytes = counts_[1];
        LinkCounters wifi;
        wifi.name = QStringLiteral("en0");
        wifi.up = true;
        wifi.rxBytes = counts_[2];
        wifi.txBytes = counts_[3];
        links = {cell};
        if (wifiPresent_)
            links.push_back(wifi);
        return int(CounterReadOk);
    });
    setDefaultCounterSourceForTesting(source_);
    setDefaultBootTimeSourceForTesting([this]() -> std::optional<qint64> {
        if (!boot_)
            return std::nullopt;
        return boot_->toSecsSinceEpoch();
    });
    setInternetReachabilityStatusForTesting([this] { return reachability_; });
}

UsageBench::~UsageBench()
{
    restartProgram();
    setDefaultCounterSourceForTesting(nullptr);
    setDefaultBootTimeSourceForTesting({});
    setInternetReachabilityStatusForTesting({});
    Clock::setNowForTesting({});
    Calendar::setTimeZoneForTesting(QTimeZone());
    qputenv("XDG_DATA_HOME", oldData_);
    qputenv("XDG_CONFIG_HOME", oldConfig_);
}

void UsageBench::restartProgram()
{
    QuovanUsageModel::resetDefaultModelForTesting();
    QuovanStore::setContextForTesting(nullptr);
    UserDefaults::resetStandardForTesting();
    NotificationCenter::resetSharedForTesting();
    clearMinimumBackgroundFetchInterval();
    // A launch configures these shared services; the next one starts from none.
    Analytics::sharedInstance().resetForTesting();
    CrashReporter::sharedReporter().resetForTesting();
}

void UsageBench::setCounts(ByteCount cellIn, ByteCount cellOut, ByteCount wifiIn, ByteCount wifiOut)
{
    counts_[0] = cellIn;
    counts_[1] = cellOut;
    counts_[2] = wifiIn;
    counts_[3] = wifiOut;
}

void UsageBench::setNow(const QDateTime& now)
{
    now_ = now;
    Clock::setNowForTesting([this] { return now_; });
}

QString UsageBench::dataHome() const { return dir_.path() + "/data"; }
QString UsageBench::documents() const { return documentsDirectory(); }
QString UsageBench::preferences() const { return preferencesFilePath(); }

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    previous_ = limit.rlim_cur;
    limit.rlim_cur = rlim_t(bytes);
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    if (ok_ && getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = rlim_t(previous_);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
}

} // namespace quovan
