#pragma once
// Slippy-map tiles for the map views: fetched from the tile address of the
// setting "Map Tile Address" ("{z}", "{x}" and "{y}" placeholders), at most
// two at a time, with a User-Agent naming the program, kept in memory and
// under $XDG_CACHE_HOME/quovan/tiles as tile servers' usage policies ask.
// A tile that cannot be had is not asked for again for a while, so an
// offline map costs one failed request per tile. A tile is 256 x 256, or
// 512 x 512 from a server of double-density tiles; anything else is refused.
#include "platform/net/HttpConnection.h"

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <optional>

namespace quovan {

class MKMapTileLoader : public QObject, public HttpConnectionDelegate {
    Q_OBJECT
public:
    static inline const QString kTileAddressKey = QStringLiteral("Map Tile Address");
    static inline const QString kPublicTileAddress = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    static constexpr int kMaxConnections = 2;
    // Decoded tiles kept in memory, by their bytes (128 plain tiles).
    static constexpr qsizetype kMaxMemoryBytes = 32 << 20;

    static MKMapTileLoader& shared();

    // The address used when the setting is absent: none (no tiles) unless the
    // program sets one; the application sets the public server's.
    static void setDefaultTileAddress(const QString& address);

    // The address in use; empty when there is none or it is unusable (not
    // http(s), or without the three placeholders).
    QString tileAddress() const;

    // The tile when it is at hand (memory or disk); otherwise nullopt, and it
    // is fetched unless it failed a short while ago. tileArrived follows.
    std::optional<QImage> tile(int z, int x, int y);

    // Tiles queued or being fetched.
    int pendingFetches() const { return int(queue_.size() + running_.size()); }

    // Bytes of the decoded tiles in memory.
    qsizetype memoryBytes() const { return memory_.totalCost(); }

    // Tests: forget tiles in memory, failures and queued fetches.
    void resetForTesting();

    void connectionDidReceiveResponse(HttpConnection* connection, int statusCode) override;
    void connectionDidReceiveData(HttpConnection* connection, const QByteArray& data) override;
    void connectionDidFail(HttpConnection* connection, const QString& error) override;
    void connectionDidFinishLoading(HttpConnection* connection) override;

Q_SIGNALS:
    void tileArrived();

private:
    MKMapTileLoader();
    struct Fetch {
        QString key;
        QUrl url;
        QString file;
        int status = 0;
        QByteArray body;
    };
    void startNext();
    void finish(HttpConnection* connection, bool ok);
    void remember(const QString& key, const QImage& image);
    QString cacheFile(const QString& address, int z, int x, int y) const;

    QCache<QString, QImage> memory_;
    QHash<QString, qint64> failedAt_; // key -> monotonic ms
    std::deque<Fetch> queue_;
    QHash<HttpConnection*, Fetch> running_;
    QElapsedTimer clock_;
};

} // namespace quovan
