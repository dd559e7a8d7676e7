#pragma once
// Finds the NDT test server: the user's saved choice, else the web lookup of
// the nearest server (with the location fix when there is one), else the
// nearest site of the site list. One process-wide locator (defaultModel);
// results go to its delegate on the main thread.
#include "platform/net/HttpConnection.h"
#include "platform/services/LocationManager.h"
#include "speedtest/engine/SpeedTestResult.h"

#include <QGeoCoordinate>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace quovan {

class TarvikTcpSrvr;

// Codes of the locator's errors (domain kServerLocatorErrorDomain).
enum ServerLocatorError : int {
    ServerLocatorConnectionFailed = 1, // the web lookup's connection failed
    ServerLocatorNoServer = 4,         // no server named and the site list is empty
};
inline const QString kServerLocatorErrorDomain = QStringLiteral("com.dravonel.speedserver.error");

class TarvikTcpSrvrDelegate {
public:
    virtual ~TarvikTcpSrvrDelegate() = default;
    // A server is now known.
    virtual void TarvikTcpSrvrFound(TarvikTcpSrvr* locator) {}
    virtual void TarvikTcpSrvrError(TarvikTcpSrvr* locator, const TarvikError& error) {}
};

class TarvikTcpSrvr : public LocationManagerDelegate, public HttpConnectionDelegate {
public:
    static inline const QString kSelectedServerKey = QStringLiteral("Selected Server");
    static inline const QString kSiteListResource = QStringLiteral(":/NdtSites.plist");

    static TarvikTcpSrvr& defaultModel();

    TarvikTcpSrvr(); // loads the saved choice
    ~TarvikTcpSrvr() override;
    TarvikTcpSrvr(const TarvikTcpSrvr&) = delete;
    TarvikTcpSrvr& operator=(const TarvikTcpSrvr&) = delete;

    TarvikTcpSrvrDelegate* delegate() const { return delegate_; }
    void setDelegate(TarvikTcpSrvrDelegate* delegate) { delegate_ = delegate; }

    // Starts a search: 0 started (the answer comes through the delegate),
    // 1 neither Wi-Fi nor cellular has an address, 2 location services are off.
    int locate();

    // "fqdn", "city" and "country" of the current server; null without one
    // (or when the value is not a text).
    QString serverURL() const;
    QString serverCity() const;
    QString serverCountry() const;

    // Forgets an automatically found server (a user's choice stays).
    void resetServer();
    // Stores (entry) or removes (nullopt) the user's choice and makes it the current server.
    void saveSelectedServer(const std::optional<QVariantMap>& entry);
    // The site list, sorted by "distance" (metres) when a fix is known, else in file order.
    QVariantList getServerFromListSorted() const;
    // A site-list entry turned into a server: "fqdn" from the pool pattern and "site".
    QVariantMap setListServerParamaters(const QVariantMap& entry) const;

    int ifa() const { return ifa_; }
    const QString& netName() const { return netName_; }
    const std::optional<QVariantMap>& server() const { return server_; }
    void setServer(const std::optional<QVariantMap>& server) { server_ = server; }
    const std::optional<QVariantMap>& selectedServer() const { return selectedServer_; }
    void setSelectedServer(const std::optional<QVariantMap>& server) { selectedServer_ = server; }
    const std::optional<QGeoCoordinate>& currentLoc() const { return currentLoc_; }
    void setCurrentLoc(const std::optional<QGeoCoordinate>& location) { currentLoc_ = location; }

    // The lookup address for an optional fix (coordinates with six decimals, C locale).
    static QUrl lookupUrl(const std::optional<QGeoCoordinate>& location);

    // Tests: another site list file (an empty path restores the resource).
    static void setSiteListPathForTesting(const QString& path);

    // Location and web callbacks.
    void locationManagerDidUpdateToLocation(LocationManager* manager, const QGeoCoordinate& location) override;
    void locationManagerDidFailWithError(LocationManager* manager, const QString& error) override;
    void connectionDidReceiveResponse(HttpConnection* connection, int statusCode) override;
    void connectionDidReceiveData(HttpConnection* connection, const QByteArray& data) override;
    void connectionDidFail(HttpConnection* connection, const QString& error) override;
    void connectionDidFinishLoading(HttpConnection* connection) override;

private:
    void locateSrvr();
    // The nearest site of the list, or error 4 with the given information.
    void takeNearestSite(const QVariantMap& errorInfo);
    void SrvrDone();
    void SrvrError(int code, const QVariantMap& errorInfo);
    void dropLocationManager();
    void dropConnection();
    static QString getSSID();
    static QString getCarrierInfo();

    TarvikTcpSrvrDelegate* delegate_ = nullptr;
    int ifa_ = 0;
    QString netName_;
    std::optional<QVariantMap> server_;
    std::optional<QGeoCoordinate> currentLoc_;
    std::optional<QVariantMap> selectedServer_;
    QPointer<LocationManager> locMgr_;
    QPointer<HttpConnection> connect_;
    QByteArray response_;
};

} // namespace quovan
