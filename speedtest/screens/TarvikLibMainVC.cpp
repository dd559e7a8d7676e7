#include "speedtest/screens/TarvikLibMainVC.h"

#include "platform/services/Analytics.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"
#include "speedtest/engine/TarvikHistory.h"
#include "speedtest/screens/TarvikLibDetailsVC.h"
#include "speedtest/screens/TarvikLibRatingCell.h"
#include "speedtest/screens/TarvikLibStartCell.h"

#include <QCoreApplication>
#include <cmath>

namespace quovan {

namespace {

TarvikTcpSpeed& driver() { return TarvikTcpSpeed::defaultModel(); }
TarvikTcpSrvr& locator() { return TarvikTcpSrvr::defaultModel(); }

void sendEvent(const QString& category, const QString& action, const QString& label)
{
    // Without a tracker the event is dropped.
    if (auto tracker = Analytics::sharedInstance().defaultTracker())
        tracker->sendEvent(category, action, label);
}

// Only 2 and 3 have icons of their own; any other value, 0 included, gets the unknown icon.
QString headerIconName(int ifa)
{
    if (ifa == 2)
        return QStringLiteral("WifiIconBlue.png");
    if (ifa == 3)
        return QStringLiteral("CellIconBlack.png");
    return QStringLiteral("UnknownIcon.png");
}

// One test row's prototype. The text is plain const char* so that the table below can be
// constexpr.
struct ResultRow {
    const char* identifier;
    const char* name;
    const char* units;
    const char* icon;
};
// The identifiers must match those in viewDidLoad, which casts the cells to TarvikLibTestCell
// unchecked, and those in rowIdentifier. The order here doesn't matter: rowIdentifier sets the
// order on screen.
constexpr ResultRow kResultRows[] = {
    {"PingCell", "Ping", "ms", "PingIcon.png"},
    {"DownloadCell", "Download", "Mbps", "DownloadIcon.png"},
    {"UploadCell", "Upload", "Mbps", "UploadIcon.png"},
    {"TraceCell", "Trace", "Hops", "TraceIcon.png"},
};

} // namespace

TarvikLibMainVC::TarvikLibMainVC() { setTitle(QStringLiteral("Speed Test")); }

// Each delegate is cleared only if it is still this screen, as another one may have registered
// since and must stay connected.
TarvikLibMainVC::~TarvikLibMainVC()
{
    // The process-wide objects outlive the screen: they must not call it back.
    if (driver().delegate() == this)
        driver().setDelegate(nullptr);
    if (locator().delegate() == this)
        locator().setDelegate(nullptr);
}

void TarvikLibMainVC::loadView()
{
    UIViewController::loadView();
    table_.install(view(), this, view()->bounds());

    table_->registerClassForCellReuseIdentifier<SpeedHeaderCell>(QStringLiteral("NetworkCell"));
    for (const ResultRow& r : kResultRows) {
        table_->registerCellPrototype(QString::fromLatin1(r.identifier), [r] {
            auto* cell = new TarvikLibTestCell(UITableViewCellStyleDefault, QString::fromLatin1(r.identifier));
            cell->nameLbl->setText(QString::fromLatin1(r.name));
            cell->unitsLbl->setText(QString::fromLatin1(r.units));
            cell->iconView->setImage(UIImage::imageNamed(QString::fromLatin1(r.icon)));
            return cell;
        });
    }
    table_->registerClassForCellReuseIdentifier<SpeedButtonCell>(QStringLiteral("AbortTestCell"));
    table_->registerClassForCellReuseIdentifier<TarvikLibMeterCell>(QStringLiteral("MeterCell"));
    table_->registerClassForCellReuseIdentifier<SpeedTraceProgCell>(QStringLiteral("TraceProgCell"));
    table_->registerClassForCellReuseIdentifier<TarvikLibRatingCell>(QStringLiteral("SpeedRating"));
    // Both buttons start a test through the same slot; they differ only in identifier and title.
    for (const auto& [identifier, title] : {std::pair{"BeginTestCell", "Begin Test"}, std::pair{"TestAgainCell", "Test Again"}}) {
        // The captures are spelled out because C++17 doesn't let a lambda capture structured
        // bindings by name.
        table_->registerCellPrototype(QString::fromLatin1(identifier), [this, identifier = identifier, title = title] {
            auto* cell = new TarvikLibStartCell(QString::fromLatin1(identifier), QString::fromLatin1(title));
            cell->button->addTarget(this, &TarvikLibMainVC::startSpeedTest, UIControlEventTouchUpInside);
            return cell;
        });
    }

    // Made once and kept outside the cell class: placeAbortButton lays it over the abort row's
    // buttonView.
    abortButton_ = new UIButton(UIButtonTypeSystem);
    abortButton_->setTitle(QStringLiteral("Abort Test"));
    abortButton_->setTitleColor(UIColor::colorWithRed(0.8, 0.1, 0.1, 1));
    abortButton_->setTitleFont(UIFont::boldSystemFontOfSize(UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad ? 24 : 18));
    abortButton_->addTarget(this, &TarvikLibMainVC::abortSpeedTest, UIControlEventTouchUpInside);
    // It follows its row's middle when the row changes width.
    abortButton_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);

    shareButton_ = UIBarButtonItem::withTitle(QStringLiteral("Share"), UIBarButtonItemStylePlain,
                                              [this](UIBarButtonItem* sender) { showShareResults(sender); });
    navigationItem()->setRightBarButtonItem(shareButton_);
    unitsButton_ = UIBarButtonItem::withTitle(QStringLiteral("Units"), UIBarButtonItemStylePlain,
                                              [this](UIBarButtonItem* sender) { unitsSelected(sender); });
    navigationItem()->setLeftBarButtonItem(unitsButton_);
}

void TarvikLibMainVC::viewDidLoad()
{
    AnalyticsTrackedViewController::viewDidLoad();
    displayUnits_ = 0;
    ratings_.reset();
    testPhase_ = TestPhaseIdle;

    // These cells are taken once and kept, so that status callbacks can write to a row that isn't
    // on screen and its values survive a reload.
    netInfoCell_ = static_cast<SpeedHeaderCell*>(table_->dequeueReusableCellWithIdentifier(QStringLiteral("NetworkCell")));
    pingCell_ = static_cast<TarvikLibTestCell*>(table_->dequeueReusableCellWithIdentifier(QStringLiteral("PingCell")));
    downloadCell_ = static_cast<TarvikLibTestCell*>(table_->dequeueReusableCellWithIdentifier(QStringLiteral("DownloadCell")));
    uploadCell_ = static_cast<TarvikLibTestCell*>(table_->dequeueReusableCellWithIdentifier(QStringLiteral("UploadCell")));
    traceCell_ = static_cast<TarvikLibTestCell*>(table_->dequeueReusableCellWithIdentifier(QStringLiteral("TraceCell")));
    abortCell_ = static_cast<SpeedButtonCell*>(table_->dequeueReusableCellWithIdentifier(QStringLiteral("AbortTestCell")));
    meterCell_ = static_cast<TarvikLibMeterCell*>(table_->dequeueReusableCellWithIdentifier(QStringLiteral("MeterCell")));
    traceProgCell_ = static_cast<SpeedTraceProgCell*>(table_->dequeueReusableCellWithIdentifier(QStringLiteral("TraceProgCell")));
    netInfoCell_->textLabel()->setText(QString());
    abortCell_->addSubview(abortButton_);

    // The cells above must exist first: locateServer writes to netInfoCell_, and an answer through
    // TarvikTcpSrvrFound also writes to meterCell_.
    locateServer();
    meterCell_->progress->setHidden(true);
    meterCell_->updateValue(0, displayUnits_);
    meterCell_->ifaIcon->setImage(UIImage());
    meterCell_->statusLbl->setText(QString());
    meterCell_->cellWarnDlg->setHidden(true);
    abortButton_->setHidden(true);
    shareButton_->setEnabled(false);
    biPad_ = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    // A height of 480 or less counts as the small phone, 568 does not. Both flags are set before
    // the reload, as the row heights depend on them.
    biPhone4_ = UIScreen::mainScreen()->bounds().height() <= 480;
    placeAbortButton();
    bAbort_ = false;
    table_->reloadData();
}

void TarvikLibMainVC::viewWillAppear(bool animated)
{
    AnalyticsTrackedViewController::viewWillAppear(animated);
    // The server may have been chosen meanwhile, in the chooser pushed from
    // this tab or from About.
    refreshServerHeader();
}

void TarvikLibMainVC::viewDidAppear(bool animated)
{
    AnalyticsTrackedViewController::viewDidAppear(animated);
    setScreenName(QStringLiteral("Speed Test (Pro)"));
}

void TarvikLibMainVC::viewDidLayoutSubviews() { placeAbortButton(); }

void TarvikLibMainVC::didRotateFromInterfaceOrientation(int)
{
    // Row heights depend on the orientation.
    reload();
}

int TarvikLibMainVC::supportedInterfaceOrientations()
{
    return biPad_ ? int(UIInterfaceOrientationMaskAll) : int(UIInterfaceOrientationMaskPortrait);
}

void TarvikLibMainVC::placeAbortButton()
{
    // Layout can run before viewDidLoad has taken the cell, so there may be nothing to place yet.
    if (!abortCell_ || !abortButton_)
        return;
    // Brings buttonView's frame up to date before it is copied below.
    abortCell_->layoutIfNeeded();
    // The button lies on its row's cell, so it stays on the row when the
    // table scrolls or the window changes size.
    if (abortButton_->superview() != abortCell_)
        abortCell_->addSubview(abortButton_);
    // Only x, width and height come from buttonView; y stays 3. raise() then keeps the button
    // above the cell's other children.
    const CGRect b = abortCell_->buttonView->frame();
    abortButton_->setFrame(CGRect(b.x(), 3.0, b.width(), b.height()));
    abortButton_->raise();
}

// --- The rows -----------------------------------------------------------

int TarvikLibMainVC::numberOfRowsInSection(UITableView*, int)
{
    // These counts have to match rowIdentifier: the rating is row 6 and counts only once ratings_
    // is set.
    if (testPhase_ != TestPhaseFinished)
        return 3;
    return ratings_ ? 7 : 6;
}

// Maps a row to its cell's identifier for the current phase, or to an empty string, which
// cellForRowAtIndexPath turns into nullptr.
QString TarvikLibMainVC::rowIdentifier(int row) const
{
    switch (testPhase_) {
    case TestPhaseIdle: {
        static const char* const rows[] = {"NetworkCell", "MeterCell", "BeginTestCell"};
        return row >= 0 && row < 3 ? QString::fromLatin1(rows[row]) : QString();
    }
    case TestPhasePing:
    case TestPhaseUpload:
    case TestPhaseDownload:
    case TestPhaseTrace: {
        // Indexed by testPhase_, so the phases ping, upload, download and trace must keep the
        // values 1 to 4; entry 0 is a filler.
        static const char* const first[] = {"", "PingCell", "UploadCell", "DownloadCell", "TraceCell"};
        if (row == 0)
            return QString::fromLatin1(first[testPhase_]);
        if (row == 1)
            return testPhase_ == TestPhaseTrace ? QStringLiteral("TraceProgCell") : QStringLiteral("MeterCell");
        return row == 2 ? QStringLiteral("AbortTestCell") : QString();
    }
    case TestPhaseFinished: {
        static const char* const rows[] = {"NetworkCell", "PingCell", "UploadCell", "DownloadCell", "TraceCell", "TestAgainCell", "SpeedRating"};
        if (row == 6 && !ratings_)
            return QString();
        return row >= 0 && row < 7 ? QString::fromLatin1(rows[row]) : QString();
    }
    default:
        return QString();
    }
}

double TarvikLibMainVC::heightForRowAtIndexPath(UITableView*, const NSIndexPath& indexPath)
{
    // Packs phase and row into one number: row 1 of the download phase, 3, is 31 and gets a
    // meter's height, 230 on a larger phone. In the finished phase, 5, row 5 is 55 (Test Again)
    // and row 6 is 56 (the rating). Anything unlisted, such as 51 or an abort row's 32, falls
    // through to the last line.
    const int id = indexPath.row + 10 * testPhase_;
    const int orientation = interfaceOrientation();
    const bool portrait = orientation == UIInterfaceOrientationPortrait || orientation == UIInterfaceOrientationPortraitUpsideDown;
    // Columns: iPhone 4 size, other iPhone, iPad portrait, iPad landscape.
    auto pick = [&](double phone4, double phone, double padPortrait, double padLandscape) {
        if (biPad_)
            return portrait ? padPortrait : padLandscape;
        return biPhone4_ ? phone4 : phone;
    };
    if (indexPath.row == 0)
        return pick(54, 60, 100, 76);
    if (id == 1 || id == 11 || id == 21 || id == 31 || id == 41)
        return pick(210, 230, 500, 410);
    if (id == 2 || id == 55)
        return pick(50, 50, 70, 70);
    if (id == 56)
        return pick(80, 80, 100, 100);
    return pick(45, 45, 70, 70);
}

UITableViewCell* TarvikLibMainVC::cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    // The member cells are handed out as they are; only the start buttons' rows and the rating are
    // dequeued here.
    const QString id = rowIdentifier(indexPath.row);
    if (id == QLatin1String("NetworkCell")) {
        // Details open only for a test that produced a result.
        const bool details = testPhase_ == TestPhaseFinished && !bAbort_;
        // All three settings are written both ways, because the same netInfoCell_ serves the idle
        // phase, aborted tests and finished ones.
        netInfoCell_->detailsLbl->setHidden(!details);
        netInfoCell_->setAccessoryType(details ? UITableViewCellAccessoryDisclosureIndicator : UITableViewCellAccessoryNone);
        netInfoCell_->setSelectionStyle(details ? UITableViewCellSelectionStyleDefault : UITableViewCellSelectionStyleNone);
        return netInfoCell_;
    }
    if (id == QLatin1String("PingCell"))
        return pingCell_;
    if (id == QLatin1String("DownloadCell"))
        return downloadCell_;
    if (id == QLatin1String("UploadCell"))
        return uploadCell_;
    if (id == QLatin1String("TraceCell"))
        return traceCell_;
    if (id == QLatin1String("MeterCell"))
        return meterCell_;
    if (id == QLatin1String("TraceProgCell"))
        return traceProgCell_;
    if (id == QLatin1String("AbortTestCell"))
        return abortCell_;
    if (id == QLatin1String("SpeedRating")) {
        auto* cell = static_cast<TarvikLibRatingCell*>(tableView->dequeueReusableCellWithIdentifier(id));
        cell->showRatings(ratings_.value_or(QVariantMap()));
        return cell;
    }
    if (!id.isEmpty())
        return tableView->dequeueReusableCellWithIdentifier(id);
    return nullptr;
}

void TarvikLibMainVC::didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // The same condition that shows the arrow in cellForRowAtIndexPath; the two must change
    // together.
    if (indexPath.row == 0 && testPhase_ == TestPhaseFinished && !bAbort_)
        showResultDetails(nullptr);
}

UIView* TarvikLibMainVC::viewForFooterInSection(UITableView*, int) { return new UIView; }

void TarvikLibMainVC::reload()
{
    // Change testPhase_ first, then call reload: the table asks for its rows anew and finds them
    // by phase. The abort button is placed again afterwards, as its row may have moved.
    if (table_)
        table_->reloadData();
    placeAbortButton();
}

// --- Actions ------------------------------------------------------------

void TarvikLibMainVC::setHeaderIcon(int ifa, bool showCellWarning)
{
    netInfoCell_->iconView->setImage(UIImage::imageNamed(headerIconName(ifa)));
    // Only shows the warning; it is hidden again when the next test reports SpeedTestStarted.
    if (showCellWarning && ifa == 3)
        meterCell_->cellWarnDlg->setHidden(false);
}

void TarvikLibMainVC::setNetworkLabel(const QString& name)
{
    netInfoCell_->netLbl->setText(name.isEmpty() ? QStringLiteral("Unknown Network") : name);
}

void TarvikLibMainVC::setServerLabel(const QString& text, bool namesServer)
{
    netInfoCell_->srvLbl->setText(text);
    headerNamesServer_ = namesServer;
}

bool TarvikLibMainVC::showLocatedServer()
{
    TarvikTcpSrvr& l = locator();
    if (l.serverURL().isNull())
        return false;
    setServerLabel(QStringLiteral("Server: %1").arg(l.serverCity()), true);
    if (l.ifa() == 2 || l.ifa() == 3)
        netInfoCell_->iconView->setImage(UIImage::imageNamed(headerIconName(l.ifa())));
    setNetworkLabel(l.netName());
    return true;
}

void TarvikLibMainVC::refreshServerHeader()
{
    if (!netInfoCell_ || driver().bTesting())
        return; // a running test shows its own server
    if (!showLocatedServer() && headerNamesServer_)
        setServerLabel(QString()); // the shown server is no longer the one a test would use
}

bool TarvikLibMainVC::locateServer()
{
    if (showLocatedServer())
        return true;
    TarvikTcpSrvr& l = locator();
    setServerLabel(QStringLiteral("Locating Server..."));
    l.setDelegate(this);
    const int result = l.locate();
    if (result == 2) {
        alertSpeedSrvr_ = showAlert(QStringLiteral("Speed Test Error"),
                                    QStringLiteral("Could not determine location.  Enable Location Services or Manual Choose a Server."),
                                    true, QStringLiteral("OK"), {QStringLiteral("Choose Server")});
        setServerLabel(QStringLiteral("No Test Server Found"));
    } else if (result == 1) {
        alertSpeedSrvr_ = showAlert(QStringLiteral("Speed Test Error"), QStringLiteral("No Internet Connection"), false,
                                    QStringLiteral("OK"));
        setServerLabel(QStringLiteral("No Internet Connection"));
    }
    return false;
}

void TarvikLibMainVC::startSpeedTest(QObject*)
{
    if (!locateServer())
        return;
    TarvikTcpSpeed& d = driver();
    if (d.bTesting()) {
        abortSpeedTest(nullptr); // a tap during a test asks for an abort
        return;
    }
    bAbort_ = false;
    d.setDelegate(this);
    // Only a test that really started shows its rows: a refusal (the last
    // test still ending) leaves the screen as it was.
    if (d.startToServer(&locator()) == TarvikTcpSpeed::Started) {
        testPhase_ = TestPhasePing;
        reload();
    }
    sendEvent(QStringLiteral("Start Test"), QStringLiteral("Start Test Pressed"), QStringLiteral("Trace"));
}

void TarvikLibMainVC::abortSpeedTest(QObject*)
{
    bAbort_ = true;
    // Not only at the next report: the server's queue sends none for minutes.
    driver().abortTest();
}

void TarvikLibMainVC::unitsSelected(QObject*)
{
    // Cycles through 0 to 3, so 3 wraps to 0. The two rates are redrawn from the driver's last
    // values; the meter takes the new unit at its next update.
    displayUnits_ = (displayUnits_ + 1) % 4;
    const QString name = TarvikLibTestCell::unitName(displayUnits_);
    downloadCell_->unitsLbl->setText(name);
    uploadCell_->unitsLbl->setText(name);
    downloadCell_->updateValue(driver().downBPS(), displayUnits_);
    uploadCell_->updateValue(driver().upBPS(), displayUnits_);
}

void TarvikLibMainVC::showShareResults(QObject*)
{
    if (popMenu_ && !popMenu_->isDismissing())
        return; // one menu at a time; one that is shrinking away may be replaced
    std::shared_ptr<UIStoryboard> sb = storyboard();
    auto share = std::dynamic_pointer_cast<TarvikShareMenuVC>(
        sb ? sb->instantiateViewControllerWithIdentifier(QStringLiteral("ShareMenu")) : nullptr);
    if (!share)
        return;
    share->setDelegate(sharedAs<TarvikShareMenuDelegate>());
    const CGPoint at(view()->frame().width() - 10, 0);
    QPointer<VazPopoverMenu> menu =
        VazPopoverMenu::showPopoverMenuAtPoint(at, view(), share->view(), sharedAs<VazPopoverMenuDelegate>());
    if (!menu) {
        share->setDelegate(nullptr);
        return; // no window to show it in
    }
    // The menu being replaced may still be shrinking; its controller must no longer report
    // selections here.
    if (shareVC_)
        shareVC_->setDelegate(nullptr);
    shareVC_ = std::move(share);
    popMenu_ = menu;
    shareButton_->setImage(UIImage::imageNamed(QStringLiteral("SystemMenuOpen.png")));
}

void TarvikLibMainVC::shareMenuViewDidSelectRowAtIndexPath(TarvikShareMenuVC*, const NSIndexPath& indexPath)
{
    if (indexPath.section != 2 && driver().results()) {
        shareResults_ = TarvikShareResults::initWithVC(shared_from_this());
        shareResults_->showSharedResults(*driver().results(), indexPath);
    }
    if (popMenu_)
        popMenu_->dismiss();
}

void TarvikLibMainVC::popoverMenuDidDismiss(VazPopoverMenu* menu)
{
    // A menu opened again meanwhile stays: only the one held now ends here.
    if (menu != popMenu_)
        return;
    shareButton_->setImage(UIImage());
    if (shareVC_)
        shareVC_->setDelegate(nullptr);
    shareVC_.reset();
    popMenu_ = nullptr;
}

void TarvikLibMainVC::showResultDetails(QObject*)
{
    if (navigationController())
        navigationController()->setNavigationBarHidden(false, true);
    std::shared_ptr<UIStoryboard> sb = storyboard();
    auto details = std::dynamic_pointer_cast<TarvikLibDetailsVC>(
        sb ? sb->instantiateViewControllerWithIdentifier(QStringLiteral("Result Details")) : nullptr);
    if (!details || !navigationController())
        return;
    // The details screen gets its own copy of the map, so the next test can't change what it
    // shows.
    details->setResults(driver().results().value_or(QVariantMap()));
    navigationController()->pushViewController(std::move(details), true);
}

void TarvikLibMainVC::pushFromStoryboard(const QString& identifier)
{
    std::shared_ptr<UIStoryboard> sb = storyboard();
    UIViewControllerPtr next = sb ? sb->instantiateViewControllerWithIdentifier(identifier) : nullptr;
    if (next && navigationController())
        navigationController()->pushViewController(std::move(next), true);
}

std::shared_ptr<UIAlertView> TarvikLibMainVC::showAlert(const QString& title, const QString& message, bool withDelegate,
                                                        const QString& cancel, const QStringList& others)
{
    // Without a delegate no button press comes back here. Callers that need the answer keep the
    // returned alert to recognise it in alertViewClickedButtonAtIndex.
    auto alert = UIAlertView::make(title, message, withDelegate ? sharedAs<UIAlertViewDelegate>() : nullptr, cancel, others);
    alert->show();
    return alert;
}

void TarvikLibMainVC::alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex)
{
    if (alertView && alertView == alertSpeedSrvrErr_.lock().get()) {
        if (buttonIndex == 1)
            locator().locate();
        setServerLabel(QString());
        return;
    }
    const bool chooser = alertView && (alertView == alertSpeedTest_.lock().get() || alertView == alertSpeedSrvr_.lock().get());
    if (chooser && buttonIndex == 1)
        pushFromStoryboard(QStringLiteral("ChooseServer"));
}

// --- Driver -------------------------------------------------------------

void TarvikLibMainVC::runLoopPasses(int count)
{
    // Lets taps and redraws through while a test is inside one of its callbacks. Other slots and
    // callbacks, abortSpeedTest among them, can therefore run in here, so state read before the
    // call may be stale after it.
    for (int i = 0; i < count; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Updates the screen for one driver status and returns 1 to ask for an abort, 0 to go on. Event
// passes run before the switch and once more before the flag is read, so a tap made during this
// very call already counts.
int TarvikLibMainVC::TarvikTcpSpeedUpdateStatus(TarvikTcpSpeed* d, int status)
{
    runLoopPasses(5);
    switch (status) {
    case SpeedTestStarted:
        // Clears what the last test left behind: rating, warning, trace failure and readings.
        // Sharing stays off until the trace finishes.
        ratings_.reset();
        placeAbortButton();
        abortButton_->setHidden(false);
        shareButton_->setEnabled(false);
        meterCell_->cellWarnDlg->setHidden(true);
        traceFailed_ = false;
        netInfoCell_->iconView->setImage(UIImage::imageNamed(headerIconName(d->ifa())));
        setNetworkLabel(d->testName());
        for (TarvikLibTestCell* cell : {pingCell_.data(), downloadCell_.data(), uploadCell_.data(), traceCell_.data()})
            cell->updateValue(0, displayUnits_);
        meterCell_->updateValue(0, displayUnits_);
        meterCell_->progress->setProgress(0);
        meterCell_->statusLbl->setText(QString());
        break;
    case SpeedTestPingBegins:
        meterCell_->statusLbl->setText(QStringLiteral("Pinging Server"));
        break;
    case SpeedTestPingReply:
    case SpeedTestPingDone: {
        // A mean that is not a number shows as no reading, never as "nan".
        const double ping = double(d->pingRspTime());
        pingCell_->valLbl->setText(std::isfinite(ping) && ping >= 0 ? QString::asprintf("%.0f", ping) : QStringLiteral("--"));
        meterCell_->statusLbl->setText(QStringLiteral("Connecting..."));
        break;
    }
    case SpeedTestDownloadBegins:
        testPhase_ = TestPhaseDownload;
        meterCell_->progress->setProgress(0);
        meterCell_->updateValue(0, displayUnits_);
        reload();
        break;
    case SpeedTestDownloadProgress:
    case SpeedTestDownloadDone:
        downloadCell_->updateValue(d->downBPS(), displayUnits_);
        meterCell_->updateValue(d->downBPS(), displayUnits_);
        meterCell_->progress->setProgress(d->progress());
        break;
    case SpeedTestUploadBegins: {
        testPhase_ = TestPhaseUpload;
        meterCell_->updateValue(0, displayUnits_);
        meterCell_->progress->setProgress(0);
        // The bar has been hidden since the screen loaded or the last test's transfers ended, and
        // this is the one place that shows it.
        meterCell_->progress->setHidden(false);
        meterCell_->statusLbl->setText(QString());
        QString icon = QStringLiteral("UnknownIcon.png");
        if (d->ifa() == 2)
            icon = biPad_ ? QStringLiteral("WifiIconBlue.png") : QStringLiteral("WifiIconBlue32.png");
        else if (d->ifa() == 3)
            icon = biPad_ ? QStringLiteral("CellIconBlack.png") : QStringLiteral("CellIconBlack32.png");
        meterCell_->ifaIcon->setImage(UIImage::imageNamed(icon));
        reload();
        break;
    }
    case SpeedTestUploadProgress:
    case SpeedTestUploadDone:
        uploadCell_->updateValue(d->upBPS(), displayUnits_);
        meterCell_->updateValue(d->upBPS(), displayUnits_);
        meterCell_->progress->setProgress(d->progress());
        break;
    case SpeedTestSubmitted:
        // The rating was cleared when the submission began: a reply handled
        // in the passes above must stay.
        break;
    case SpeedTestSubmitReply:
        // A missing response still sets ratings_, to an empty map, so the rating row appears once
        // a reply has come.
        ratings_ = d->submitResponse().value_or(QVariantMap());
        reload();
        break;
    case SpeedTestComplete: {
        meterCell_->progress->setHidden(true);
        VazTrace& trace = VazTrace::defaultTrace();
        // The phase changes only when the tracer reports TracePhase::Started; the end of the
        // trace, not this status, saves the result.
        trace.setDelegate(sharedAs<VazTraceDelegate>());
        trace.quickTrace(locator().serverURL());
        break;
    }
    case SpeedTestEnded:
        testPhase_ = TestPhaseFinished;
        // Marks the test as one without details, so row 0 gets no arrow and doesn't open. A test
        // that runs through to TracePhase::Finished leaves the flag alone.
        bAbort_ = true;
        meterCell_->progress->setHidden(true);
        abortButton_->setHidden(true);
        reload();
        break;
    default:
        break;
    }
    runLoopPasses(1);
    return bAbort_ ? 1 : 0;
}

QString TarvikLibMainVC::errorMessage(int code)
{
    // Exact codes are matched first, so one that also lies above SpeedTestErrorNdtBase keeps its
    // own text.
    switch (code) {
    case SpeedTestErrorNoNetwork: return QStringLiteral("No Internet Connection");
    case SpeedTestErrorNoServer: return QStringLiteral("Unable to Locate Speed Test Server");
    case SpeedTestErrorPing: return QStringLiteral("Could not Ping Speed Test Server.  Please check your Internet Connection");
    case 102: return QStringLiteral("User Aborted Test");
    case 108: return QStringLiteral("Could not Open Connection to Speed Test Server");
    case 110: return QStringLiteral("Could not Read from Speed Test Server");
    default: break;
    }
    // The number shown is the distance from the base: base + 7 reads "(7)". Lower unknown codes
    // give an empty message.
    if (code >= SpeedTestErrorNdtBase)
        return QStringLiteral("TCP Communication Error (%1)").arg(code - SpeedTestErrorNdtBase);
    return QString();
}

int TarvikLibMainVC::TarvikTcpSpeedTestError(TarvikTcpSpeed*, const TarvikError& error)
{
    // 111 has its own alert because it offers another server: button 1 leads to the "ChooseServer"
    // screen. The other codes get an alert without a delegate, as there is nothing to choose.
    if (error.code == 111) {
        sendEvent(QStringLiteral("Server Error"), QString(), QString());
        locator().resetServer();
        alertSpeedTest_ = showAlert(QStringLiteral("Speed Test Error"),
                                    QStringLiteral("Server Too Busy For Accurate Result - Select New Server or Restart Test"), true,
                                    QStringLiteral("OK"), {QStringLiteral("Select Server")});
        return 0;
    }
    const QString message = errorMessage(error.code);
    alertSpeedTest_ = showAlert(QStringLiteral("Speed Test Error"), message, false, QStringLiteral("OK"));
    sendEvent(QStringLiteral("Test Error"), message, QString());
    return 0;
}

// --- Locator ------------------------------------------------------------

void TarvikLibMainVC::TarvikTcpSrvrFound(TarvikTcpSrvr* l)
{
    setHeaderIcon(l->ifa(), true);
    meterCell_->ifaIcon->setImage(UIImage());
    setNetworkLabel(l->netName());
    setServerLabel(QStringLiteral("Server: %1").arg(l->serverCity()), true);
    // A tap on "Test Again" that had no server starts the test once one is found.
    if (testPhase_ == TestPhaseFinished)
        startSpeedTest(nullptr);
}

void TarvikLibMainVC::TarvikTcpSrvrError(TarvikTcpSrvr* l, const TarvikError& error)
{
    if (error.code == ServerLocatorNoServer)
        alertSpeedSrvrErr_ = showAlert(QStringLiteral("Server Not Found"), QStringLiteral("No Testing Servers where found."), true,
                                       QStringLiteral("Cancel"), {QStringLiteral("Retry")});
    else if (error.code == ServerLocatorConnectionFailed)
        alertSpeedSrvrErr_ = showAlert(QStringLiteral("Connection Failed"), QStringLiteral("Unable to connect to Internet"), true,
                                       QStringLiteral("Cancel"), {QStringLiteral("Retry")});
    setHeaderIcon(l->ifa(), false);
    meterCell_->ifaIcon->setImage(UIImage());
    setNetworkLabel(l->netName());
    setServerLabel(QString());
}

// --- Tracer -------------------------------------------------------------

int TarvikLibMainVC::VazTraceUpdateStatusForHop(VazTrace& trace, int phase, const TraceHop*)
{
    // As in the driver's callback, pending taps are handled first so that an abort is seen in this
    // call.
    runLoopPasses(5);
    switch (phase) {
    case TracePhase::Started:
        testPhase_ = TestPhaseTrace;
        traceProgCell_->progress->setProgress(0);
        reload();
        break;
    case TracePhase::RouterAnswered:
        // With hopsCount() at 4 both labels show 5; the final number is written from hops() in the
        // Finished phase.
        traceCell_->valLbl->setText(QString::number(trace.hopsCount() + 1));
        traceProgCell_->valLbl->setText(QStringLiteral("%1 Hops").arg(trace.hopsCount() + 1));
        break;
    case TracePhase::Progress:
        traceProgCell_->progress->setProgress(trace.progress());
        break;
    case TracePhase::ProbingEnded:
        traceProgCell_->progress->setProgress(1.0f);
        break;
    case TracePhase::Finished:
        // This case returns 0 whatever bAbort_ says, as the trace is over. The rows are reloaded
        // before saveResults, and the reply to its submission may add the rating row later.
        testPhase_ = TestPhaseFinished;
        // A trace that could not probe has no route to show.
        traceCell_->valLbl->setText(traceFailed_ ? QStringLiteral("--") : QString::number(trace.hops().size()));
        traceCell_->valDecLbl->setText(QString());
        abortButton_->setHidden(true);
        shareButton_->setEnabled(true);
        reload();
        saveResults(trace);
        return 0;
    case TracePhase::Aborted:
        // Keeps row 0 from opening details; sharing stays disabled since the start of the test,
        // and nothing is saved.
        bAbort_ = true;
        testPhase_ = TestPhaseFinished;
        abortButton_->setHidden(true);
        reload();
        break;
    default:
        break;
    }
    return bAbort_ ? 1 : 0;
}

int TarvikLibMainVC::VazTraceTraceError(VazTrace&, const VazError& error)
{
    showAlert(QStringLiteral("Trace Error"), error.code == TraceError::NoInterface ? QStringLiteral("No Internet Connection")
                                                                                   : QStringLiteral("Trace Failed"),
              true, QStringLiteral("OK"));
    if (error.code == TraceError::NoInterface) {
        // No trace follows: the test ends here, like an abort, without a result.
        bAbort_ = true;
        testPhase_ = TestPhaseFinished;
        abortButton_->setHidden(true);
        reload();
    } else {
        // Remembered for the Finished phase, which then shows "--", and for saveResults, which
        // leaves the route out.
        traceFailed_ = true;
    }
    return 0;
}

void TarvikLibMainVC::saveResults(VazTrace& trace)
{
    TarvikTcpSpeed& d = driver();
    if (!d.results())
        return;
    // Works on a copy: 12 hops add kHops = 12 and the list under kTrace, while a failed or empty
    // trace adds neither key.
    QVariantMap results = *d.results();
    const QVariantList hops = trace.hops();
    if (!traceFailed_ && !hops.isEmpty()) {
        results.insert(SpeedTestResult::kHops, int(hops.size()));
        results.insert(SpeedTestResult::kTrace, hops);
    }
    // The driver must hold the extended map before it submits, and ratings_ is cleared first
    // because the reply can arrive while events are processed and must not be wiped.
    d.setResults(results);
    ratings_.reset();
    d.submitTestResults();
    TarvikHistory history;
    // History gets the same map, also when the route is missing.
    history.addItem(results);
}

} // namespace quovan
