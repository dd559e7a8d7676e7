#pragma once
// The first screen of the speed-test tab: one table whose rows follow the
// phase of a test (ping, upload, download, route trace, finished). It finds
// the server through the locator, runs tests on the process-wide driver,
// traces the route after each finished test, stores and submits the result
// and shows the rating the web service returns.
#include "platform/ui/AnalyticsTrackedViewController.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIRootTable.h"
#include "speedtest/engine/TarvikTcpSpeed.h"
#include "speedtest/engine/TarvikTcpSrvr.h"
#include "speedtest/screens/SpeedButtonCell.h"
#include "speedtest/screens/SpeedHeaderCell.h"
#include "speedtest/screens/SpeedTraceProgCell.h"
#include "speedtest/screens/TarvikLibMeterCell.h"
#include "speedtest/screens/TarvikLibTestCell.h"
#include "speedtest/screens/TarvikShareMenuVC.h"
#include "speedtest/screens/TarvikShareResults.h"
#include "toolkit/net/VazTrace.h"
#include "toolkit/ui/VazPopoverMenu.h"

#include <QPointer>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace quovan {

// Which rows the screen shows.
enum TestPhase : int {
    TestPhaseIdle = 0,
    TestPhasePing = 1,
    TestPhaseUpload = 2,
    TestPhaseDownload = 3,
    TestPhaseTrace = 4,
    TestPhaseFinished = 5,
};

class TarvikLibMainVC : public AnalyticsTrackedViewController,
                        public UITableViewDataSource,
                        public UITableViewDelegate,
                        public UIAlertViewDelegate,
                        public VazPopoverMenuDelegate,
                        public TarvikShareMenuDelegate,
                        public TarvikTcpSpeedDelegate,
                        public TarvikTcpSrvrDelegate,
                        public VazTraceDelegate {
    Q_OBJECT
public:
    TarvikLibMainVC();
    ~TarvikLibMainVC() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;
    int supportedInterfaceOrientations() override;

    // Actions.
    void startSpeedTest(QObject* sender);
    void abortSpeedTest(QObject* sender);
    void unitsSelected(QObject* sender);
    void showShareResults(QObject* sender);
    void showResultDetails(QObject* sender);
    // True when a server is known; otherwise a search is started (or an alert tells why not).
    bool locateServer();

    // Table.
    int numberOfSectionsInTableView(UITableView* tableView) override { return 1; }
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    double heightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    UIView* viewForFooterInSection(UITableView* tableView, int section) override;
    // The identifier of the row's cell in the current phase.
    QString rowIdentifier(int row) const;

    // Driver, locator and tracer.
    int TarvikTcpSpeedUpdateStatus(TarvikTcpSpeed* driver, int status) override;
    int TarvikTcpSpeedTestError(TarvikTcpSpeed* driver, const TarvikError& error) override;
    void TarvikTcpSrvrFound(TarvikTcpSrvr* locator) override;
    void TarvikTcpSrvrError(TarvikTcpSrvr* locator, const TarvikError& error) override;
    int VazTraceUpdateStatusForHop(VazTrace& trace, int phase, const TraceHop* hop) override;
    int VazTraceTraceError(VazTrace& trace, const VazError& error) override;
    void saveResults(VazTrace& trace);

    // Share menu and alerts.
    void shareMenuViewDidSelectRowAtIndexPath(TarvikShareMenuVC* shareMenu, const NSIndexPath& indexPath) override;
    void popoverMenuDidDismiss(VazPopoverMenu* menu) override;
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;

    // State, for the screen's tests.
    UITableView* table() const { return table_; }
    int testPhase() const { return testPhase_; }
    bool bAbort() const { return bAbort_; }
    bool biPad() const { return biPad_; }
    bool biPhone4() const { return biPhone4_; }
    int displayUnits() const { return displayUnits_; }
    const std::optional<QVariantMap>& ratings() const { return ratings_; }
    UIButton* abortButton() const { return abortButton_; }
    UIBarButtonItemPtr shareButton() const { return shareButton_; }
    UIBarButtonItemPtr unitsButton() const { return unitsButton_; }
    SpeedHeaderCell* netInfoCell() const { return netInfoCell_; }
    TarvikLibTestCell* pingCell() const { return pingCell_; }
    TarvikLibTestCell* downloadCell() const { return downloadCell_; }
    TarvikLibTestCell* uploadCell() const { return uploadCell_; }
    TarvikLibTestCell* traceCell() const { return traceCell_; }
    SpeedButtonCell* abortCell() const { return abortCell_; }
    SpeedTraceProgCell* traceProgCell() const { return traceProgCell_; }
    TarvikLibMeterCell* meterCell() const { return meterCell_; }
    VazPopoverMenu* popMenu() const { return popMenu_; }
    TarvikShareMenuVC* shareVC() const { return shareVC_.get(); }
    TarvikShareResults* shareResults() const { return shareResults_.get(); }
    std::shared_ptr<UIAlertView> alertSpeedTest() const { return alertSpeedTest_.lock(); }
    std::shared_ptr<UIAlertView> alertSpeedSrvr() const { return alertSpeedSrvr_.lock(); }
    std::shared_ptr<UIAlertView> alertSpeedSrvrErr() const { return alertSpeedSrvrErr_.lock(); }

    // The driver's error message for a code (111 aside).
    static QString errorMessage(int code);

private:
    void placeAbortButton();
    // The header's server line; namesServer: it names the locator's server.
    void setServerLabel(const QString& text, bool namesServer = false);
    // The locator's server, its network and icon in the header; false when it has none.
    bool showLocatedServer();
    void refreshServerHeader();
    void setHeaderIcon(int ifa, bool showCellWarning);
    void setNetworkLabel(const QString& name);
    void reload();
    void pushFromStoryboard(const QString& identifier);
    static void runLoopPasses(int count);
    std::shared_ptr<UIAlertView> showAlert(const QString& title, const QString& message, bool withDelegate,
                                           const QString& cancel, const QStringList& others = {});

    QPointer<UIButton> abortButton_;
    UIBarButtonItemPtr shareButton_;
    UIBarButtonItemPtr unitsButton_;
    int testPhase_ = TestPhaseIdle;
    bool bAbort_ = false;
    bool biPad_ = false;
    bool biPhone4_ = false;
    bool traceFailed_ = false; // the trace started but could not probe
    bool headerNamesServer_ = false;
    QPointer<VazPopoverMenu> popMenu_;
    std::shared_ptr<TarvikShareMenuVC> shareVC_;
    std::shared_ptr<TarvikShareResults> shareResults_;
    QPointer<SpeedHeaderCell> netInfoCell_;
    QPointer<TarvikLibTestCell> pingCell_, downloadCell_, uploadCell_, traceCell_;
    QPointer<SpeedButtonCell> abortCell_;
    QPointer<SpeedTraceProgCell> traceProgCell_;
    QPointer<TarvikLibMeterCell> meterCell_;
    // Weak: a shown alert keeps itself and its delegate (this screen) alive,
    // so holding it here as well made a cycle that outlived the window.
    std::weak_ptr<UIAlertView> alertSpeedTest_;
    std::weak_ptr<UIAlertView> alertSpeedSrvr_;
    std::weak_ptr<UIAlertView> alertSpeedSrvrErr_;
    int displayUnits_ = 0;
    std::optional<QVariantMap> ratings_;
    UIRootTable table_; // last: it unhooks the table first
};

} // namespace quovan
