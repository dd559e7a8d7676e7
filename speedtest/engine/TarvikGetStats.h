#pragma once
// Statistics of speed-test results: those of the local history at once, and
// global or nearby ones fetched from the speed-test web service.
#include "platform/net/HttpConnection.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace quovan {

class TarvikGetStatsDelegate {
public:
    virtual ~TarvikGetStatsDelegate() = default;
    // The parsed reply, or nullopt when the request failed or was refused.
    virtual void setGlobalStats(const std::optional<QVariantMap>& stats) {}
    virtual void setNearbyStats(const std::optional<QVariantMap>& stats) {}
};

class TarvikGetStats : public HttpConnectionDelegate {
public:
    TarvikGetStats() = default;
    ~TarvikGetStats() override; // cancels running requests
    TarvikGetStats(const TarvikGetStats&) = delete;
    TarvikGetStats& operator=(const TarvikGetStats&) = delete;

    TarvikGetStatsDelegate* delegate() const { return delegate_; }
    void setDelegate(TarvikGetStatsDelegate* delegate) { delegate_ = delegate; }

    // "wifi" for 2, "cell" for any other code.
    static QString interfaceText(int ifa);

    std::optional<QVariantMap> getDeviceStatsForIfa(int ifa, const std::optional<QString>& netName);
    // The network name is not sent.
    void getGlobalStatsForIfa(int ifa, const QString& netName);
    void getNearbyStatsForIfa(int ifa, const QString& server, const QString& netName);

    void connectionDidReceiveResponse(HttpConnection* connection, int statusCode) override;
    void connectionDidReceiveData(HttpConnection* connection, const QByteArray& data) override;
    void connectionDidFail(HttpConnection* connection, const QString& error) override;
    void connectionDidFinishLoading(HttpConnection* connection) override;

private:
    struct Request {
        QPointer<HttpConnection> connection;
        QByteArray response;
    };
    Request* requestFor(HttpConnection* connection);
    void start(Request& request, const QUrl& url);
    void report(const Request* request, const std::optional<QVariantMap>& stats);
    void drop(Request& request);

    TarvikGetStatsDelegate* delegate_ = nullptr;
    Request global_;
    Request nearby_;
};

} // namespace quovan
