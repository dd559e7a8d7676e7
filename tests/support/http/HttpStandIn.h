#pragma once
// A web service stand-in on loopback for tests: per path a status, a body, a
// delay, a stall or an early close; every request is captured (method, target,
// headers, body) so that tests can check what was sent.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrlQuery>

#include <functional>
#include <optional>

namespace quovan {

struct HttpStandInRoute {
    enum class Close {
        None,           // a whole reply
        BeforeReply,    // the connection is closed without a byte of reply
        MidBody,        // headers announce the whole body, half of it is sent, then close
    };
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;    // wait before replying
    bool stall = false; // never reply (the client's time-out must end it)
    bool held = false;  // reply when the test releases the path (release)
    Close close = Close::None;
    QList<QPair<QByteArray, QByteArray>> headers; // extra reply headers (e.g. Location)
    // Hostile bodies in place of body, made as they are sent (never held):
    qint64 streamBytes = 0; // this many bytes, announced by Content-Length
    bool endless = false;   // no length, and no end
    int trickleMs = 0;      // with streamBytes: one byte every trickleMs

    static HttpStandInRoute json(const QByteArray& body, int status = 200);
    static HttpStandInRoute text(const QByteArray& body, int status = 200, const QByteArray& type = "text/html");
    static HttpStandInRoute streamed(qint64 bytes, const QByteArray& type = "application/json");
    static HttpStandInRoute endlessBody(const QByteArray& type = "application/json");
    static HttpStandInRoute trickle(int everyMs, qint64 bytes = 4096);
};

struct HttpStandInRequest {
    QByteArray method;
    QByteArray target;              // path and query as sent
    QString path;                   // decoded path without the query
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    std::optional<QJsonObject> jsonBody() const;
};

class HttpStandIn : public QObject {
    Q_OBJECT
public:
    HttpStandIn();
    ~HttpStandIn() override;

    // Listens on 127.0.0.1 on a free port.
    bool listen();
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    // Unknown paths answer 404.
    void setRoute(const QString& path, const HttpStandInRoute& route);

    const QList<HttpStandInRequest>& requests() const { return requests_; }
    QList<HttpStandInRequest> requestsTo(const QString& path) const;
    // Runs the event loop until count requests to path (any path when empty) arrived.
    bool waitForRequests(int count, int timeoutMs = 5000, const QString& path = QString());
    // Answers whose time has come (after any delay), sent or not (the client may have gone).
    int answersDue(const QString& path = QString()) const;
    bool waitForAnswersDue(int count, int timeoutMs = 5000, const QString& path = QString());
    // Bytes of hostile bodies handed to the kernel so far, and how many of
    // their connections the client has closed.
    qint64 streamedBytes() const { return streamedBytes_; }
    int streamsClosed() const { return streamsClosed_; }
    // Sends the replies a held route kept back; later requests to it are answered at once.
    void release(const QString& path);

private:
    struct Client;
    void onNewConnection();
    void onReadable(Client* client);
    void answer(Client* client, const HttpStandInRequest& request);
    void stream(QTcpSocket* socket, const HttpStandInRoute& route);

    QTcpServer server_;
    QMap<QString, HttpStandInRoute> routes_;
    QList<HttpStandInRequest> requests_;
    QStringList answeredPaths_;
    QList<Client*> clients_;
    qint64 streamedBytes_ = 0;
    int streamsClosed_ = 0;
    QMultiMap<QString, std::function<void()>> heldReplies_;
};

} // namespace quovan
