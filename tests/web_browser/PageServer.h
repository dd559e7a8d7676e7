#pragma once
// A web server stand-in on loopback: each path answers with a fixed page
// (any status, or a redirect), stays silent, redirects to itself, sends more
// than a page may have or trickles its page a byte at a time; the paths asked
// for are recorded.
#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace quovan {

class PageServer {
public:
    enum class Kind { Page, Silent, RedirectLoop, Oversized, Trickle };
    struct Route {
        Kind kind = Kind::Page;
        QByteArray body;
        QByteArray contentType = "text/html; charset=utf-8";
        int status = 200;
        QByteArray location = {}; // a redirect's target
        int trickleMs = 2000; // Trickle: one byte of the body per interval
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
    void redirect(const QString& path, const QByteArray& location)
    {
        Route r;
        r.status = 302;
        r.location = location;
        routes_[path] = r;
    }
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
        case Kind::Trickle: {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: " + r.contentType + "\r\nContent-Length: " +
                     QByteArray::number(r.body.size()) + "\r\n\r\n");
            auto* timer = new QTimer(s);
            auto sent = std::make_shared<qsizetype>(0);
            QObject::connect(timer, &QTimer::timeout, s, [s, body = r.body, sent, timer] {
                if (*sent < body.size())
                    s->write(body.mid((*sent)++, 1));
                else
                    timer->stop();
            });
            timer->start(r.trickleMs);
            return;
        }
        case Kind::Page: {
            QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + reason(r.status) +
                              "\r\nContent-Type: " + r.contentType + "\r\nContent-Length: " + QByteArray::number(r.body.size());
            if (!r.location.isEmpty())
                head += "\r\nLocation: " + r.location;
            s->write(head + "\r\n\r\n" + r.body);
            return;
        }
        }
    }

    static QByteArray reason(int status)
    {
        switch (status) {
        case 200: return " OK";
        case 302: return " Found";
        case 404: return " Not Found";
        case 503: return " Service Unavailable";
        default: return " Status";
        }
    }

    QTcpServer server_;
    QHash<QString, Route> routes_;
    QStringList requests_;
};

} // namespace quovan
