#include "speedtest/engine/TarvikGetStats.h"

#include "platform/net/HttpJson.h"
#include "speedtest/engine/SpeedTestSettings.h"
#include "speedtest/engine/TarvikHistory.h"

namespace quovan {

TarvikGetStats::~TarvikGetStats()
{
    drop(global_);
    drop(nearby_);
}

QString TarvikGetStats::interfaceText(int ifa)
{
    return ifa == 2 ? QStringLiteral("wifi") : QStringLiteral("cell");
}

std::optional<QVariantMap> TarvikGetStats::getDeviceStatsForIfa(int ifa, const std::optional<QString>& netName)
{
    return TarvikHistory().getStats(ifa, netName);
}

void TarvikGetStats::getGlobalStatsForIfa(int ifa, const QString&)
{
    start(global_, HttpRequest::urlFromBase(SpeedTestSettings::serviceAddress(),
                                            QStringLiteral("/user-results/globalstats.php?interface=%1")
                                                .arg(interfaceText(ifa))));
}

void TarvikGetStats::getNearbyStatsForIfa(int ifa, const QString& server, const QString&)
{
    // The server text is escaped as one query value, so that it cannot add
    // parameters or change the path.
    const QString escaped = QString::fromLatin1(QUrl::toPercentEncoding(server));
    start(nearby_, HttpRequest::urlFromBase(SpeedTestSettings::serviceAddress(),
                                            QStringLiteral("/user-results/nearbystats.php?interface=%1&server=%2")
                                                .arg(interfaceText(ifa), escaped)));
}

void TarvikGetStats::start(Request& request, const QUrl& url)
{
    // A request of the same kind still running is no longer followed.
    drop(request);
    HttpRequest r;
    r.url = url;
    r.ignoreLocalCache = true;
    request.response.clear();
    request.connection = HttpConnection::start(r, this);
}

TarvikGetStats::Request* TarvikGetStats::requestFor(HttpConnection* connection)
{
    if (connection && global_.connection == connection)
        return &global_;
    if (connection && nearby_.connection == connection)
        return &nearby_;
    return nullptr;
}

void TarvikGetStats::drop(Request& request)
{
    if (request.connection)
        request.connection->cancel();
    request.connection = nullptr;
    request.response.clear();
}

void TarvikGetStats::report(const Request* request, const std::optional<QVariantMap>& stats)
{
    if (!delegate_)
        return;
    if (request == &global_)
        delegate_->setGlobalStats(stats);
    else
        delegate_->setNearbyStats(stats);
}

void TarvikGetStats::connectionDidReceiveResponse(HttpConnection* connection, int statusCode)
{
    Request* request = requestFor(connection);
    if (!request || (statusCode >= 200 && statusCode <= 299))
        return;
    drop(*request);
    report(request, std::nullopt);
}

void TarvikGetStats::connectionDidReceiveData(HttpConnection* connection, const QByteArray& data)
{
    if (Request* request = requestFor(connection))
        request->response += data;
}

void TarvikGetStats::connectionDidFail(HttpConnection* connection, const QString&)
{
    Request* request = requestFor(connection);
    if (!request)
        return;
    drop(*request);
    report(request, std::nullopt);
}

void TarvikGetStats::connectionDidFinishLoading(HttpConnection* connection)
{
    Request* request = requestFor(connection);
    if (!request)
        return;
    const QByteArray bytes = request->response;
    drop(*request);
    // Not JSON, or JSON of another shape: dropped without a word.
    if (const auto object = parseJsonObject(bytes))
        report(request, jsonObjectToVariantMap(*object));
}

} // namespace quovan
