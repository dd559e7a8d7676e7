#pragma once
// One location fix at a time, from Qt Positioning's default source (GeoClue
// on desktops). No source at all means location services are off. Results
// arrive on the main thread's event loop.
#include <QGeoCoordinate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QGeoPositionInfoSource;
class QTimer;

namespace quovan {

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateToLocation(LocationManager* manager, const QGeoCoordinate& location) {}
    virtual void locationManagerDidFailWithError(LocationManager* manager, const QString& error) {}
};

class LocationManager : public QObject {
    Q_OBJECT
public:
    LocationManager();
    ~LocationManager() override;

    // Whether a position source can be made at all.
    static bool locationServicesEnabled();

    void setDelegate(LocationManagerDelegate* delegate) { delegate_ = delegate; }
    void setDesiredAccuracy(double metres) { desiredAccuracy_ = metres; }
    double desiredAccuracy() const { return desiredAccuracy_; }

    // Updates until stopUpdatingLocation(); a source that gives no fix within
    // fixTimeoutMs() is reported as a failure.
    void startUpdatingLocation();
    void stopUpdatingLocation();

    // Straight-line distance in metres.
    static double distanceBetween(const QGeoCoordinate& a, const QGeoCoordinate& b);

    static int fixTimeoutMs();
    // Tests: where sources come from (a factory answering nullptr = services
    // off); an empty function restores the default source. Also the time-out.
    using SourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;
    static void setSourceFactoryForTesting(SourceFactory factory);
    static void setFixTimeoutMsForTesting(int ms); // 0 restores the default
    // A source replaying an NMEA log file (simulation mode), for tests.
    static QGeoPositionInfoSource* makeNmeaFileSource(const QString& path, QObject* parent);

private:
    void fail(const QString& error);

    LocationManagerDelegate* delegate_ = nullptr;
    double desiredAccuracy_ = 1000;
    QPointer<QGeoPositionInfoSource> source_;
    QTimer* watchdog_ = nullptr;
};

} // namespace quovan
