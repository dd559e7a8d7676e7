/*
 * Carries one server search from the network check to a delegate call. locate refuses, or starts a
 * location manager and returns; a fix and a location failure both lead to locateSrvr, which takes
 * the saved choice, else asks the web lookup, else goes straight to the site list when no lookup
 * address is set. The outcome is left in server_ before the delegate hears of it. locMgr_ and
 * connect_ mark the search that counts: callbacks from other managers or connections are ignored,
 * so a search can be replaced at any moment.
 */
#include "speedtest/engine/TarvikTcpSrvr.h"

#include "platform/foundation/Plist.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpJson.h"
#include "platform/services/CarrierInfo.h"
#include "platform/services/WifiInfo.h"
#include "speedtest/engine/SpeedTestSettings.h"
#include "toolkit/net/VazDevice.h"

#include <QLocale>
#include <QMutex>

#include <algorithm>

namespace quovan {

namespace {

// An empty path, the initial state, means the bundled resource is read.
QString& siteListPathOverride()
{
    static QString path;
    return path;
}

std::optional<double> entryNumber(const QVariantMap& entry, const QString& key)
{
    return SpeedTestResult::number(entry, key);
}

bool hasHostName(const QVariantMap& server)
{
    const auto fqdn = SpeedTestResult::string(server, QStringLiteral("fqdn"));
    return fqdn && !fqdn->isEmpty();
}

} // namespace

// Built on first use and never deleted, so the destructor does not run for this instance and it
// stays usable until the process ends.
TarvikTcpSrvr& TarvikTcpSrvr::defaultModel()
{
    static QMutex lock;
    QMutexLocker guard(&lock);
    static TarvikTcpSrvr* shared = new TarvikTcpSrvr();
    return *shared;
}

// Only the stored choice is loaded. server_ stays empty, so serverURL is null until a search or a
// setter fills it.
TarvikTcpSrvr::TarvikTcpSrvr()
{
    // A stored choice that names no host cannot be tested against: automatic choice.
    const auto stored = UserDefaults::standard().dictionaryForKey(kSelectedServerKey);
    if (stored && hasHostName(*stored))
        selectedServer_ = stored;
}

TarvikTcpSrvr::~TarvikTcpSrvr()
{
    dropLocationManager();
    dropConnection();
}

void TarvikTcpSrvr::setSiteListPathForTesting(const QString& path)
{
    siteListPathOverride() = path;
}

QString TarvikTcpSrvr::getSSID()
{
    return WifiInfo::currentSsid();
}

QString TarvikTcpSrvr::getCarrierInfo()
{
    return CarrierInfo::current().carrierName;
}

// Both refusals come after the network name and the old fix are cleared, but leave ifa_ and
// server_ as they were.
int TarvikTcpSrvr::locate()
{
    netName_.clear();
    currentLoc_.reset();
    if (!LocationManager::locationServicesEnabled())
        return 2;
    VazDevice device;
    if (!device.isCellOrWifi())
        return 1;
    if (device.isWifi()) {
        ifa_ = 2;
        netName_ = getSSID();
    } else {
        ifa_ = 3;
        netName_ = getCarrierInfo();
    }
    // A search still running is superseded: its fix and its lookup no longer count.
    dropLocationManager();
    dropConnection();
    locMgr_ = new LocationManager();
    // The delegate is set before updates start, so that no early fix or error is missed.
    locMgr_->setDelegate(this);
    locMgr_->setDesiredAccuracy(1000);
    locMgr_->startUpdatingLocation();
    return 0;
}

// Also called from inside the manager's own callbacks, hence deleteLater: the object must outlive
// the call that is still on the stack. Clearing the delegate first keeps further fixes from
// arriving here.
void TarvikTcpSrvr::dropLocationManager()
{
    if (!locMgr_)
        return;
    locMgr_->setDelegate(nullptr);
    locMgr_->stopUpdatingLocation();
    locMgr_->deleteLater();
    locMgr_ = nullptr;
}

// Clears the partial reply as well, otherwise the next lookup's data would be appended to it and
// the JSON would not parse.
void TarvikTcpSrvr::dropConnection()
{
    if (connect_)
        connect_->cancel();
    connect_ = nullptr;
    response_.clear();
}

void TarvikTcpSrvr::locationManagerDidUpdateToLocation(LocationManager* manager, const QGeoCoordinate& location)
{
    if (manager != locMgr_)
        return;
    // One fix is enough: the manager goes before the lookup starts, so later, finer fixes cannot
    // start a second one.
    dropLocationManager();
    if (currentLoc_)
        return;
    currentLoc_ = location;
    locateSrvr();
}

// A location failure does not end the search. currentLoc_ stays empty, the lookup is sent without
// coordinates and a site list is used in file order.
void TarvikTcpSrvr::locationManagerDidFailWithError(LocationManager* manager, const QString&)
{
    if (manager != locMgr_)
        return;
    dropLocationManager();
    locateSrvr();
}

// The C locale keeps a decimal point whatever the user's language. A fix at 52.5, 13.4 gives
// "/ndt?format=json&lat=52.500000&lon=13.400000"; without a fix the path ends after "json".
QUrl TarvikTcpSrvr::lookupUrl(const std::optional<QGeoCoordinate>& location)
{
    QString path = QStringLiteral("/ndt?format=json");
    if (location) {
        const QLocale c = QLocale::c();
        path += QStringLiteral("&lat=%1&lon=%2")
                    .arg(c.toString(location->latitude(), 'f', 6), c.toString(location->longitude(), 'f', 6));
    }
    return HttpRequest::urlFromBase(SpeedTestSettings::lookupAddress(), path);
}

void TarvikTcpSrvr::locateSrvr()
{
    // A saved choice answers at once, without any web request, and the delegate is called before
    // this method returns.
    if (selectedServer_) {
        server_ = selectedServer_;
        SrvrDone();
        return;
    }
    server_.reset();
    dropConnection();
    // No look-up address means no look-up service: the bundled list decides.
    if (SpeedTestSettings::lookupAddress().isEmpty()) {
        takeNearestSite({});
        return;
    }
    HttpRequest request;
    request.url = lookupUrl(currentLoc_);
    request.ignoreLocalCache = true;
    connect_ = HttpConnection::start(request, this);
}

void TarvikTcpSrvr::connectionDidReceiveResponse(HttpConnection*, int)
{
    // The status is not examined: an error page falls back to the site list.
}

void TarvikTcpSrvr::connectionDidReceiveData(HttpConnection* connection, const QByteArray& data)
{
    if (connection == connect_)
        response_ += data;
}

// Unlike an unusable reply, a failed connection is reported directly and the site list is not
// tried.
void TarvikTcpSrvr::connectionDidFail(HttpConnection* connection, const QString&)
{
    // A failure of a lookup that a newer search replaced is no news.
    if (connection != connect_)
        return;
    connect_ = nullptr;
    response_.clear();
    SrvrError(ServerLocatorConnectionFailed, {});
}

void TarvikTcpSrvr::connectionDidFinishLoading(HttpConnection* connection)
{
    if (connection != connect_)
        return;
    // The search's state is cleared before the delegate is called, so the delegate may start a new
    // search from within its callback.
    connect_ = nullptr;
    const QByteArray bytes = response_;
    response_.clear();
    server_.reset();

    QString parseError;
    const auto reply = parseJsonObject(bytes, &parseError);
    if (reply && jsonNonEmptyString(*reply, QStringLiteral("fqdn"))) {
        server_ = jsonObjectToVariantMap(*reply);
        SrvrDone();
        return;
    }
    // The parse error reaches the delegate only if the site list yields no server either. A valid
    // object that merely lacks "fqdn" adds no information.
    QVariantMap info;
    if (!reply && !parseError.isEmpty())
        info.insert(QStringLiteral("JSONError"), parseError);
    takeNearestSite(info);
}

// Without a fix the list is in file order, so the first entry that gives a host name wins,
// wherever it lies. The chosen entry keeps its "distance" when one was computed.
void TarvikTcpSrvr::takeNearestSite(const QVariantMap& errorInfo)
{
    // The nearest site whose code makes a host name.
    for (const QVariant& site : getServerFromListSorted()) {
        const QVariantMap candidate = setListServerParamaters(site.toMap());
        if (hasHostName(candidate)) {
            server_ = candidate;
            SrvrDone();
            return;
        }
    }
    SrvrError(ServerLocatorNoServer, errorInfo);
}

void TarvikTcpSrvr::SrvrDone()
{
    if (delegate_)
        delegate_->TarvikTcpSrvrFound(this);
}

void TarvikTcpSrvr::SrvrError(int code, const QVariantMap& errorInfo)
{
    if (delegate_)
        delegate_->TarvikTcpSrvrError(this, TarvikError{kServerLocatorErrorDomain, code, errorInfo});
}

// Despite the name, this is the bare "fqdn" value, with no scheme or path added.
QString TarvikTcpSrvr::serverURL() const
{
    if (!server_ || !hasHostName(*server_))
        return QString();
    return server_->value(QStringLiteral("fqdn")).toString();
}

QString TarvikTcpSrvr::serverCity() const
{
    return server_ ? SpeedTestResult::string(*server_, QStringLiteral("city")).value_or(QString()) : QString();
}

QString TarvikTcpSrvr::serverCountry() const
{
    return server_ ? SpeedTestResult::string(*server_, QStringLiteral("country")).value_or(QString()) : QString();
}

void TarvikTcpSrvr::resetServer()
{
    if (!selectedServer_)
        server_.reset();
}

// The host name is rebuilt from "site", so an "fqdn" already in the entry is overwritten. With
// nullopt the current server is cleared too, even one that was found automatically, and a new
// search is needed.
void TarvikTcpSrvr::saveSelectedServer(const std::optional<QVariantMap>& entry)
{
    UserDefaults& defaults = UserDefaults::standard();
    if (entry) {
        selectedServer_ = setListServerParamaters(*entry);
        defaults.setObject(*selectedServer_, kSelectedServerKey);
    } else {
        selectedServer_.reset();
        defaults.removeObjectForKey(kSelectedServerKey);
    }
    defaults.synchronize();
    server_ = selectedServer_;
}

QVariantMap TarvikTcpSrvr::setListServerParamaters(const QVariantMap& entry) const
{
    QVariantMap server = entry;
    const QString site = SpeedTestResult::string(entry, QStringLiteral("site")).value_or(QString());
    server.insert(QStringLiteral("fqdn"), SpeedTestSettings::poolHostForSite(site));
    return server;
}

// A list that is missing, unreadable or not an array gives an empty result, and items that are not
// dictionaries are skipped.
QVariantList TarvikTcpSrvr::getServerFromListSorted() const
{
    const QString path = siteListPathOverride().isEmpty() ? kSiteListResource : siteListPathOverride();
    const std::optional<QVariant> root = readPlistFile(path);
    QVariantList sites;
    if (!root || root->typeId() != QMetaType::QVariantList)
        return sites;
    for (const QVariant& item : root->toList())
        if (item.typeId() == QMetaType::QVariantMap)
            sites.append(item);
    if (!currentLoc_)
        return sites;

    for (QVariant& item : sites) {
        QVariantMap entry = item.toMap();
        const auto lat = entryNumber(entry, QStringLiteral("lat"));
        const auto lng = entryNumber(entry, QStringLiteral("lng"));
        if (!lat || !lng)
            continue; // no place on the map: sorted after every located site
        // Coordinates are narrowed to single precision before the distance is taken, and values
        // outside the valid latitude and longitude ranges leave the entry without a computed
        // distance.
        const QGeoCoordinate where{double(float(*lat)), double(float(*lng))};
        if (!where.isValid())
            continue;
        const float metres = float(LocationManager::distanceBetween(*currentLoc_, where));
        entry.insert(QStringLiteral("distance"), SpeedTestResult::floatNumber(metres));
        item = entry;
    }
    // Entries with a distance come first, ascending, and the rest follow. Distances 5000, none,
    // 1200 become 1200, 5000, none. Two entries without one compare as equal, and the stable sort
    // then keeps their file order.
    std::stable_sort(sites.begin(), sites.end(), [](const QVariant& a, const QVariant& b) {
        const auto da = SpeedTestResult::number(a.toMap(), QStringLiteral("distance"));
        const auto db = SpeedTestResult::number(b.toMap(), QStringLiteral("distance"));
        if (da && db)
            return *da < *db;
        return da.has_value() && !db.has_value();
    });
    return sites;
}

} // namespace quovan
