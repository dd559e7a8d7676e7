#pragma once
// Asynchronous HTTP requests on the calling thread's event loop, shaped after
// the platform's URL connection: a response (with its status), data, then
// either the end of loading or a failure, each reported to a delegate.
//
// A reply that carries an HTTP status is a response, whatever the status (4xx
// and 5xx included); only a request that got no status, or whose transfer broke
// off (time-out, connection closed mid-body, a reply over its size cap, the
// whole exchange over its deadline), is a failure.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkReply;

namespace quovan {

class HttpConnection;

class HttpConnectionDelegate {
public:
    virtual ~HttpConnectionDelegate() = default;
    virtual void connectionDidReceiveResponse(HttpConnection* connection, int statusCode) {}
    virtual void connectionDidReceiveData(HttpConnection* connection, const QByteArray& data) {}
    virtual void connectionDidFail(HttpConnection* connection, const QString& error) {}
    virtual void connectionDidFinishLoading(HttpConnection* connection) {}
    // The reply grew past the request's maxReplyBytes; the transfer is ended.
    // A failure unless the delegate tells it apart.
    virtual void connectionReplyTooLarge(HttpConnection* connection)
    {
        connectionDidFail(connection, QStringLiteral("the reply is larger than its limit"));
    }
};

struct HttpRequest {
    QUrl url;                 // invalid or not http(s): the request fails
    QByteArray method = "GET";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool ignoreLocalCache = false;
    int timeoutMs = 0;        // idle time-out; 0: HttpConnection::defaultTimeoutMs()
    // The whole exchange, from its start; 0: a few idle time-outs (or the
    // test's choice, HttpConnection::setTotalTimeoutMsForTesting).
    int totalTimeoutMs = 0;
    // Bytes of reply body taken at most (a web-service reply by default).
    qint64 maxReplyBytes = kDefaultMaxReplyBytes;

    static constexpr qint64 kDefaultMaxReplyBytes = 64 * 1024;

    // base ("http://host[:port]", a setting) + path and query ("/ndt?format=json").
    // An empty or malformed base gives an invalid URL, so the request fails.
    static QUrl urlFromBase(const QString& base, const QString& pathAndQuery);
};

class HttpConnection : public QObject {
    Q_OBJECT
public:
    // Starts the request at once; every callback arrives later on the calling
    // thread's event loop, never from inside start(). The connection deletes
    // itself after its last callback or after cancel(): keep it as a QPointer.
    // The delegate must outlive the connection or cancel it first.
    static QPointer<HttpConnection> start(const HttpRequest& request, HttpConnectionDelegate* delegate);

    // No further callbacks; the transfer is aborted.
    void cancel();

    const QUrl& url() const { return url_; }

    // 10 seconds unless a test shortened it.
    static int defaultTimeoutMs();
    static void setDefaultTimeoutMsForTesting(int ms); // 0 restores 10 s
    // The deadline of requests that do not set their own; 0 restores
    // kTotalTimeoutFactor idle time-outs.
    static void setTotalTimeoutMsForTesting(int ms);
    static constexpr int kTotalTimeoutFactor = 3;

private:
    HttpConnection(const QUrl& url, HttpConnectionDelegate* delegate);
    void begin(const HttpRequest& request);
    void failLater(const QString& error);
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void deliverResponseOnce();
    bool isFollowingRedirect() const;
    void finishWith(bool failed, const QString& error);
    void finishTooLarge();
    void releaseReply();

    QUrl url_;
    HttpConnectionDelegate* delegate_;
    QPointer<QNetworkReply> reply_;
    qint64 maxReplyBytes_ = 0;
    qint64 received_ = 0;
    bool responded_ = false;
    bool done_ = false;
};

} // namespace quovan
