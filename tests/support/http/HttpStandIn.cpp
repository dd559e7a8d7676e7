#include "tests/support/http/HttpStandIn.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace quovan {

struct HttpStandIn::Client {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
};

HttpStandInRoute HttpStandInRoute::json(const QByteArray& body, int status)
{
    HttpStandInRoute r;
    r.status = status;
    r.body = body;
    return r;
}

HttpStandInRoute HttpStandInRoute::text(const QByteArray& body, int status, const QByteArray& type)
{
    HttpStandInRoute r;
    r.status = status;
    r.body = body;
    r.contentType = type;
    return r;
}

HttpStandInRoute HttpStandInRoute::streamed(qint64 bytes, const QByteArray& type)
{
    HttpStandInRoute r;
    r.streamBytes = bytes;
    r.contentType = type;
    return r;
}

HttpStandInRoute HttpStandInRoute::endlessBody(const QByteArray& type)
{
    HttpStandInRoute r;
    r.endless = true;
    r.contentType = type;
    return r;
}

HttpStandInRoute HttpStandInRoute::trickle(int everyMs, qint64 bytes)
{
    HttpStandInRoute r = streamed(bytes);
    r.trickleMs = everyMs;
    return r;
}

std::optional<QJsonObject> HttpStandInRequest::jsonBody() const
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

HttpStandIn::HttpStandIn()
{
    connect(&server_, &QTcpServer::newConnection, this, &HttpStandIn::onNewConnection);
}

HttpStandIn::~HttpStandIn()
{
    for (Client* c : clients_) {
        if (c->socket)
            c->socket->abort();
        delete c;
    }
}

bool HttpStandIn::listen()
{
    return server_.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
}

quint16 HttpStandIn::port() const
{
    return server_.serverPort();
}

QString HttpStandIn::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void HttpStandIn::setRoute(const QString& path, const HttpStandInRoute& route)
{
    routes_.insert(path, route);
}

QList<HttpStandInRequest> HttpStandIn::requestsTo(const QString& path) const
{
    QList<HttpStandInRequest> found;
    for (const auto& r : requests_)
        if (r.path == path)
            found.append(r);
    return found;
}

bool HttpStandIn::waitForRequests(int count, int timeoutMs, const QString& path)
{
    QDeadlineTimer deadline(timeoutMs);
    while ((path.isEmpty() ? requests_.size() : requestsTo(path).size()) < count) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

int HttpStandIn::answersDue(const QString& path) const
{
    return path.isEmpty() ? int(answeredPaths_.size()) : int(answeredPaths_.count(path));
}

bool HttpStandIn::waitForAnswersDue(int count, int timeoutMs, const QString& path)
{
    QDeadlineTimer deadline(timeoutMs);
    while (answersDue(path) < count) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void HttpStandIn::onNewConnection()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto* client = new Client{socket, {}};
        clients_.append(client);
        connect(socket, &QTcpSocket::readyRead, this, [this, client] { onReadable(client); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpStandIn::onReadable(Client* client)
{
    if (!client->socket)
        return;
    client->buffer += client->socket->readAll();
    for (;;) {
        const int headerEnd = client->buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = client->buffer.left(headerEnd).split('\n');
        HttpStandInRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const int length = request.headers.value("content-length", "0").toInt();
        if (client->buffer.size() < headerEnd + 4 + length)
            return;
        request.body = client->buffer.mid(headerEnd + 4, length);
        client->buffer.remove(0, headerEnd + 4 + length);
        const QUrl url(QString::fromLatin1(request.target));
        request.path = url.path();
        request.query = QUrlQuery(url);
        requests_.append(request);
        answer(client, request);
    }
}

void HttpStandIn::answer(Client* client, const HttpStandInRequest& request)
{
    HttpStandInRoute route = routes_.value(request.path, HttpStandInRoute::text("not found", 404, "text/plain"));
    if (!routes_.contains(request.path))
        route.status = 404;
    if (route.stall)
        return;
    QPointer<QTcpSocket> socket = client->socket;
    auto send = [this, socket, route, path = request.path] {
        answeredPaths_.append(path);
        if (!socket)
            return;
        if (route.close == HttpStandInRoute::Close::BeforeReply) {
            socket->abort();
            return;
        }
        const bool hostile = route.endless || route.streamBytes > 0;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " Stand-in\r\n";
        head += "Content-Type: " + route.contentType + "\r\n";
        if (!route.endless)
            head += "Content-Length: " + QByteArray::number(hostile ? route.streamBytes : route.body.size()) + "\r\n";
        for (const auto& h : route.headers)
            head += h.first + ": " + h.second + "\r\n";
        head += "Connection: close\r\n\r\n";
        if (hostile) {
            socket->write(head);
            stream(socket, route);
            return;
        }
        if (route.close == HttpStandInRoute::Close::MidBody) {
            socket->write(head + route.body.left(route.body.size() / 2));
            socket->flush();
            socket->waitForBytesWritten(1000);
            socket->abort();
            return;
        }
        socket->write(head + route.body);
        socket->disconnectFromHost();
    };
    if (route.held)
        heldReplies_.insert(request.path, send);
    else if (route.delayMs > 0)
        QTimer::singleShot(route.delayMs, this, send);
    else
        send();
}

void HttpStandIn::stream(QTcpSocket* socket, const HttpStandInRoute& route)
{
    auto left = std::make_shared<qint64>(route.endless ? -1 : route.streamBytes);
    connect(socket, &QTcpSocket::disconnected, this, [this] { ++streamsClosed_; });
    if (route.trickleMs > 0) {
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [this, socket, timer, left] {
            socket->write("x");
            ++streamedBytes_;
            if (--*left == 0) {
                timer->stop();
                socket->disconnectFromHost();
            }
        });
        timer->start(route.trickleMs);
        return;
    }
    // Topped up as the kernel takes it, so that at most one chunk is held.
    static const QByteArray chunk(64 * 1024, 'x');
    auto topUp = [this, socket, left] {
        while (*left != 0 && socket->bytesToWrite() < chunk.size()) {
            const qint64 n = *left < 0 ? chunk.size() : std::min<qint64>(*left, chunk.size());
            socket->write(chunk.constData(), n);
            streamedBytes_ += n;
            if (*left > 0)
                *left -= n;
        }
        if (*left == 0 && socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    topUp();
}

void HttpStandIn::release(const QString& path)
{
    if (routes_.contains(path))
        routes_[path].held = false;
    const QList<std::function<void()>> replies = heldReplies_.values(path);
    heldReplies_.remove(path);
    for (const auto& send : replies)
        send();
}

} // namespace quovan
