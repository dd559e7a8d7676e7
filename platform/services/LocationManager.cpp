#include "platform/services/LocationManager.h"

#include "platform/services/WifiInfoBus.h"

#include <QFile>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QTimer>

namespace quovan {

namespace {

constexpr int kDefaultFixTimeoutMs = 15000;
int fixTimeoutOverrideMs = 0;

LocationManager::SourceFactory& factoryOverride()
{
    static LocationManager::SourceFactory factory;
    return factory;
}

QGeoPositionInfoSource* makeSource(QObject* parent)
{
    if (factoryOverride())
        return factoryOverride()(parent);
    // GeoClue grants a fix per desktop application id.
    return QGeoPositionInfoSource::createDefaultSource({{QStringLiteral("desktopId"), QStringLiteral("quovan")}},
                                                       parent);
}

} // namespace

LocationManager::LocationManager() = default;

LocationManager::~LocationManager()
{
    stopUpdatingLocation();
}

bool LocationManager::locationServicesEnabled()
{
    QGeoPositionInfoSource* source = makeSource(nullptr);
    const bool enabled = source != nullptr;
    delete source;
    return enabled;
}

int LocationManager::fixTimeoutMs()
{
    return fixTimeoutOverrideMs > 0 ? fixTimeoutOverrideMs : kDefaultFixTimeoutMs;
}

void LocationManager::setSourceFactoryForTesting(SourceFactory factory)
{
    factoryOverride() = std::move(factory);
}

void LocationManager::setFixTimeoutMsForTesting(int ms)
{
    fixTimeoutOverrideMs = ms > 0 ? ms : 0;
}

QGeoPositionInfoSource* LocationManager::makeNmeaFileSource(const QString& path, QObject* parent)
{
    auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
    auto* file = new QFile(path, source);
    if (!file->open(QIODevice::ReadOnly)) {
        delete source;
        return nullptr;
    }
    source->setDevice(file);
    return source;
}

double LocationManager::distanceBetween(const QGeoCoordinate& a, const QGeoCoordinate& b)
{
    return a.distanceTo(b);
}

void LocationManager::startUpdatingLocation()
{
    stopUpdatingLocation();
    source_ = makeSource(this);
    if (!source_) {
        QTimer::singleShot(0, this, [this] { fail(QStringLiteral("location services are off")); });
        return;
    }
    // The GeoClue source stays silent for ever when its service is not running.
    if (source_->sourceName() == QLatin1String("geoclue2") &&
        !systemBusHasService(QStringLiteral("org.freedesktop.GeoClue2"))) {
        // Never started, so never stopped: the source warns when told to stop.
        source_->deleteLater();
        source_ = nullptr;
        QTimer::singleShot(0, this, [this] { fail(QStringLiteral("GeoClue is not running")); });
        return;
    }
    connect(source_, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo& info) {
        if (!info.isValid() || !info.coordinate().isValid())
            return;
        if (watchdog_)
            watchdog_->stop();
        if (delegate_)
            delegate_->locationManagerDidUpdateToLocation(this, info.coordinate());
    });
    connect(source_, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error error) {
        fail(QStringLiteral("position source error %1").arg(int(error)));
    });
    if (!watchdog_) {
        watchdog_ = new QTimer(this);
        watchdog_->setSingleShot(true);
        connect(watchdog_, &QTimer::timeout, this, [this] { fail(QStringLiteral("no location fix in time")); });
    }
    watchdog_->start(fixTimeoutMs());
    source_->startUpdates();
}

void LocationManager::stopUpdatingLocation()
{
    if (watchdog_)
        watchdog_->stop();
    if (source_) {
        source_->disconnect(this);
        source_->stopUpdates();
        source_->deleteLater();
        source_ = nullptr;
    }
}

void LocationManager::fail(const QString& error)
{
    stopUpdatingLocation();
    if (delegate_)
        delegate_->locationManagerDidFailWithError(this, error);
}

} // namespace quovan
