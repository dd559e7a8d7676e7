#include "platform/net/HttpConnection.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace quovan {

namespace {

constexpr int kDefaultTimeoutMs = 10000;
std::atomic<int> timeoutOverrideMs{0};
std::atomic<int> totalTimeoutOverrideMs{0};

// One manager per thread: a reply delivers its signals on the thread of its manager.
QNetworkAccessManager* managerForThisThread()
{
    thread_local QNetworkAccessManager* manager = nullptr;
    if (!manager) {
        manager = new QNetworkAccessManager();
        // Requests go straight to the host named by the setting, never through a proxy.
        manager->setProxy(QNetworkProxy::NoProxy);
        QObject::connect(QThread::currentThread(), &QThread::finished, manager, &QObject::deleteLater);
    }
    return manager;
}

bool isUsableUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace

QUrl HttpRequest::urlFromBase(const QString& base, const QString& pathAndQuery)
{
    QString trimmed = base.trimmed();
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (trimmed.isEmpty())
        return QUrl();
    const QUrl baseUrl(trimmed, QUrl::StrictMode);
    if (!isUsableUrl(baseUrl) || !baseUrl.query().isEmpty() || !baseUrl.fragment().isEmpty())
        return QUrl();
    return QUrl(trimmed + pathAndQuery, QUrl::TolerantMode);
}

int HttpConnection::defaultTimeoutMs()
{
    const int ms = timeoutOverrideMs.load();
    return ms > 0 ? ms : kDefaultTimeoutMs;
}

void HttpConnection::setDefaultTimeoutMsForTesting(int ms)
{
    timeoutOverrideMs.store(ms > 0 ? ms : 0);
}

void HttpConnection::setTotalTimeoutMsForTesting(int ms)
{
    totalTimeoutOverrideMs.store(ms > 0 ? ms : 0);
}

HttpConnection::HttpConnection(const QUrl& url, HttpConnectionDelegate* delegate)
    : url_(url), delegate_(delegate)
{
}

QPointer<HttpConnection> HttpConnection::start(const HttpRequest& request, HttpConnectionDelegate* delegate)
{
    auto* connection = new HttpConnection(request.url, delegate);
    connection->begin(request);
    return QPointer<HttpConnection>(connection);
}

void HttpConnection::begin(const HttpRequest& request)
{
    if (!isUsableUrl(request.url)) {
        failLater(QStringLiteral("no usable address for the request"));
        return;
    }
    const int idleMs = request.timeoutMs > 0 ? request.timeoutMs : defaultTimeoutMs();
    // The idle time-out ends a silent peer; this ends one that trickles.
    int totalMs = request.totalTimeoutMs;
    if (totalMs <= 0)
        totalMs = totalTimeoutOverrideMs.load() > 0 ? totalTimeoutOverrideMs.load() : kTotalTimeoutFactor * idleMs;
    auto* deadline = new QTimer(this);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this, totalMs] {
        finishWith(true, QStringLiteral("no whole reply within %1 ms").arg(totalMs));
    });
    deadline->start(totalMs);
    maxReplyBytes_ = std::max<qint64>(0, request.maxReplyBytes);

    QNetworkRequest req(request.url);
    req.setTransferTimeout(idleMs);
    if (request.ignoreLocalCache)
        req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    for (const auto& header : request.headers)
        req.setRawHeader(header.first, header.second);

    QNetworkAccessManager* manager = managerForThisThread();
    const QByteArray method = request.method.toUpper();
    if (method == "GET")
        reply_ = manager->get(req);
    else if (method == "POST")
        reply_ = manager->post(req, request.body);
    else
        reply_ = manager->sendCustomRequest(req, method, request.body);

    // Qt holds no more than this much of a reply while the thread is busy
    // (the NDT exchange blocks it): a huge reply waits in the kernel.
    reply_->setReadBufferSize(maxReplyBytes_ + 1);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &HttpConnection::onMetaData);
    connect(reply_, &QNetworkReply::readyRead, this, &HttpConnection::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &HttpConnection::onFinished);
}

void HttpConnection::failLater(const QString& error)
{
    QTimer::singleShot(0, this, [this, error] { finishWith(true, error); });
}

void HttpConnection::cancel()
{
    if (done_)
        return;
    done_ = true;
    releaseReply();
    deleteLater();
}

void HttpConnection::releaseReply()
{
    if (!reply_)
        return;
    reply_->disconnect(this);
    // Deleting the reply ends its transfer. abort() would too, but it reports
    // an error of its own, and a failure the transfer had already queued (a
    // 500 answered with a closed connection, say) is then reported a second
    // time: Qt warns about the double error.
    reply_->deleteLater();
}

void HttpConnection::deliverResponseOnce()
{
    if (responded_ || done_ || !reply_)
        return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isFollowingRedirect())
        return;
    responded_ = true;
    if (delegate_)
        delegate_->connectionDidReceiveResponse(this, status.toInt());
}

// A 3xx with a target is followed by the manager; its answer is the response.
bool HttpConnection::isFollowingRedirect() const
{
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 300 && status <= 399 && reply_->hasRawHeader("Location") && !reply_->isFinished();
}

void HttpConnection::onMetaData()
{
    deliverResponseOnce();
}

void HttpConnection::onReadyRead()
{
    deliverResponseOnce();
    if (done_ || !reply_)
        return;
    const QByteArray data = reply_->readAll();
    if (!responded_)
        return; // the body of a redirect on the way
    received_ += data.size();
    if (received_ > maxReplyBytes_) {
        finishTooLarge();
        return;
    }
    if (!data.isEmpty() && delegate_)
        delegate_->connectionDidReceiveData(this, data);
}

void HttpConnection::onFinished()
{
    if (done_ || !reply_)
        return;
    const bool hasStatus = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const QNetworkReply::NetworkError error = reply_->error();
    // Errors below 200 are of the network layer (refused, closed, timed out,
    // proxy); 200 and up are Qt's names for HTTP statuses, which are answers.
    const bool brokenTransfer = error != QNetworkReply::NoError && int(error) < 200;
    if (hasStatus && !brokenTransfer) {
        onReadyRead();
        if (done_)
            return;
        finishWith(false, QString());
    } else {
        finishWith(true, reply_->errorString());
    }
}

void HttpConnection::finishTooLarge()
{
    if (done_)
        return;
    done_ = true;
    releaseReply();
    if (delegate_)
        delegate_->connectionReplyTooLarge(this);
    deleteLater();
}

void HttpConnection::finishWith(bool failed, const QString& error)
{
    if (done_)
        return;
    done_ = true;
    releaseReply();
    if (delegate_) {
        if (failed)
            delegate_->connectionDidFail(this, error);
        else
            delegate_->connectionDidFinishLoading(this);
    }
    deleteLater();
}

} // namespace quovan
