#pragma once
// A slippy-map tile server stand-in on loopback: GET /<z>/<x>/<y>.png answers
// a 256 x 256 PNG (or of another side) of one colour (or what the mode says), after an optional
// delay; every request is recorded with its User-Agent, and the most replies
// ever pending at once is kept, to check the client's connection limit.
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

namespace quovan {

class TileStandIn : public QObject {
    Q_OBJECT
public:
    enum class Mode { Tiles, NotFound, NotAnImage, CloseAtOnce };
    struct Request {
        QString path;
        QByteArray userAgent;
    };

    TileStandIn();
    ~TileStandIn() override;
    bool listen();
    // "http://127.0.0.1:<port>/{z}/{x}/{y}.png"
    QString tileAddress() const;

    void setMode(Mode mode) { mode_ = mode; }
    void setColour(const QColor& colour) { colour_ = colour; }
    void setDelayMs(int ms) { delayMs_ = ms; }
    void setTileSide(int pixels) { side_ = pixels; } // square tiles, 256 unless set

    const QList<Request>& requests() const { return requests_; }
    int mostPendingAtOnce() const { return mostPending_; }
    // Runs the event loop until count requests arrived (false after timeoutMs).
    bool waitForRequests(int count, int timeoutMs = 5000);

private:
    void onNewConnection();
    void answer(QTcpSocket* socket, const QString& path);

    QTcpServer server_;
    Mode mode_ = Mode::Tiles;
    QColor colour_ = QColor(40, 120, 200);
    int delayMs_ = 0;
    int side_ = 256;
    QList<Request> requests_;
    int pending_ = 0;
    int mostPending_ = 0;
};

} // namespace quovan
