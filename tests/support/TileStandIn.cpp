#include "tests/support/TileStandIn.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QCoreApplication>

namespace quovan {

TileStandIn::TileStandIn()
{
    connect(&server_, &QTcpServer::newConnection, this, &TileStandIn::onNewConnection);
}

TileStandIn::~TileStandIn() = default;

bool TileStandIn::listen()
{
    return server_.listen(QHostAddress::LocalHost);
}

QString TileStandIn::tileAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(server_.serverPort());
}

bool TileStandIn::waitForRequests(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (requests_.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return requests_.size() >= count;
}

void TileStandIn::onNewConnection()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            buffer->remove(0, end + 4);
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            Request r;
            r.path = QString::fromLatin1(first.value(1));
            for (const QByteArray& line : lines)
                if (line.toLower().startsWith("user-agent:"))
                    r.userAgent = line.mid(11).trimmed();
            requests_.append(r);
            mostPending_ = std::max(mostPending_, ++pending_);
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(delayMs_, this, [this, guard, path = r.path] {
                --pending_;
                if (guard)
                    answer(guard, path);
            });
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TileStandIn::answer(QTcpSocket* socket, const QString& path)
{
    if (mode_ == Mode::CloseAtOnce) {
        socket->abort();
        return;
    }
    QByteArray body;
    int status = 200;
    if (mode_ == Mode::NotFound) {
        status = 404;
        body = "no such tile";
    } else if (mode_ == Mode::NotAnImage) {
        body = "<html>not a tile</html>";
    } else {
        QImage image(side_, side_, QImage::Format_RGB32);
        image.fill(colour_);
        QBuffer out(&body);
        out.open(QIODevice::WriteOnly);
        image.save(&out, "PNG");
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found") +
                       "\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(body.size()) +
                       "\r\nConnection: close\r\n\r\n" + body;
    socket->write(reply);
    socket->disconnectFromHost();
}

} // namespace quovan
