#pragma once
// A web server stand-in on loopback: each path answers with a fixed page,
// stays silent, redirects to itself or sends more than a page may have;
// the paths asked for are recorded.
#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace quovan {

class PageServer {
public:
    enum class Kind { Page, Silent, RedirectLoop, Oversized };
    struct Route {
        Kind kind = Kind::Page;
        QByteArray body;
        QByteArray contentType = "text/html; charset=utf-8";
    };

    PageServer()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    buffer->append(s->readAll());
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    const QByteArray path = buffer->split(' ').value(1);
                    buffer->clear();
                    requests_.append(QString::fromLatin1(path));
                    answer(s, QString::fromLatin1(path));
                });
            }
        });
    }

    void page(const QString& path, const QByteArray& html) { routes_[path] = Route{Kind::Page, html}; }
    void route(const QString& path, Route r) { routes_[path] = std::move(r); }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    const QStringList& requests() const { return requests_; }

private:
    void answer(QTcpSocket* s, const QString& path)
    {
        const Route r = routes_.value(path, Route{Kind::Page, "<html><body>nothing here</body></html>"});
        switch (r.kind) {
        case Kind::Silent:
            return;
        case Kind::RedirectLoop:
            s->write("HTTP/1.1 302 Found\r\nLocation: " + path.toLatin1() + "\r\nContent-Length: 0\r\n\r\n");
            return;
        case Kind::Oversized: {
            // No length given: the client finds out as the bytes come.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n");
            const QByteArray chunk(1024 * 1024, 'x');
            for (int i = 0; i < 9; ++i)
                s->write(chunk);
            s->disconnectFromHost();
            return;
        }
        case Kind::Page:
            s->write("HTTP/1.1 200 OK\r\nContent-Type: " + r.contentType + "\r\nContent-Length: " +
                     QByteArray::number(r.body.size()) + "\r\n\r\n" + r.body);
            return;
        }
    }

    QTcpServer server_;
    QHash<QString, Route> routes_;
    QStringList requests_;
};

} // namespace quovan
