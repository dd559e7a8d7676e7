/*
 * Lists the test sites the server locator can offer under a first row for the automatic choice,
 * and stores a tap through the locator. viewDidLoad takes a filtered snapshot into servers_ and
 * the saved site into selSite_; the table callbacks then work from those two and isMetric_. Row 0
 * is the automatic choice, so site n of servers_ sits in row n + 1. loadView must register the
 * cell prototypes before viewDidLoad reloads the table.
 */
#include "speedtest/screens/TarvikChooseSrvr.h"

#include "speedtest/engine/SpeedTestResult.h"
#include "speedtest/engine/SpeedTestSettings.h"
#include "speedtest/engine/TarvikTcpSrvr.h"
#include "speedtest/screens/ServerCell.h"
#include "speedtest/screens/TarvikResultText.h"

#include <QLocale>
#include <cmath>

namespace quovan {

namespace {

const QString kSite = QStringLiteral("site");

std::optional<QString> siteOf(const QVariantMap& entry)
{
    return SpeedTestResult::string(entry, kSite);
}

} // namespace

TarvikChooseSrvr::TarvikChooseSrvr()
{
    setTitle(QStringLiteral("Select Server"));
}

void TarvikChooseSrvr::loadView()
{
    UIViewController::loadView();
    table_.install(view(), this, view()->bounds());
    table_->registerCellPrototype(QStringLiteral("AutoCell"), [] {
        auto* cell = new UITableViewCell(UITableViewCellStyleSubtitle, QStringLiteral("AutoCell"));
        cell->textLabel()->setText(QStringLiteral("Automatic"));
        cell->detailTextLabel()->setText(QStringLiteral("The nearest test server"));
        return cell;
    });
    table_->registerClassForCellReuseIdentifier<ServerCell>(QStringLiteral("SrvCell"));
    table_->setTableFooterView(new UIView(CGRect(0, 0, 0, 0)));
}

void TarvikChooseSrvr::viewDidLayoutSubviews()
{
    table_->setFrame(view()->bounds());
}

void TarvikChooseSrvr::viewDidLoad()
{
    UIViewController::viewDidLoad();
    TarvikTcpSrvr& locator = TarvikTcpSrvr::defaultModel();
    // A site whose code makes no host name could never be tested against:
    // choosing it would leave the screen searching for ever.
    servers_.clear();
    for (const QVariant& item : locator.getServerFromListSorted()) {
        const auto site = siteOf(item.toMap());
        if (site && !SpeedTestSettings::poolHostForSite(*site).isEmpty())
            servers_.append(item);
    }
    // Both of Qt's imperial systems, US and UK, count as not metric and get miles.
    isMetric_ = QLocale().measurementSystem() == QLocale::MetricSystem;
    // Without a saved server, or with one that has no site, selSite_ stays empty and the automatic
    // row is ticked.
    selSite_ = locator.selectedServer() ? siteOf(*locator.selectedServer()) : std::nullopt;
    table_->reloadData();
}

int TarvikChooseSrvr::numberOfRowsInSection(UITableView*, int)
{
    return int(servers_.size()) + 1;
}

QString TarvikChooseSrvr::unitsText(bool metric)
{
    return metric ? QStringLiteral("km") : QStringLiteral("miles");
}

QString TarvikChooseSrvr::distanceText(const QVariantMap& entry, bool metric)
{
    const double metres = double(float(SpeedTestResult::number(entry, QStringLiteral("distance")).value_or(0)));
    // 5000 m gives 5 in km; 16093 m gives 16093 * 3.28 / 5280, about 9.997 miles. A missing
    // distance was read as 0 above, so it falls into the "?" case with negative and non-finite
    // ones.
    const float d = float(metric ? metres / 1000.0 : metres * 3.28 / 5280.0);
    if (d == 0 || !std::isfinite(d) || d < 0)
        return QStringLiteral("?");
    return TarvikResultText::fixed(d, 0);
}

UITableViewCell* TarvikChooseSrvr::cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    if (indexPath.row == 0) {
        UITableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(QStringLiteral("AutoCell"));
        cell->setAccessoryType(selSite_ ? UITableViewCellAccessoryNone : UITableViewCellAccessoryCheckmark);
        return cell;
    }
    auto* cell = static_cast<ServerCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("SrvCell")));
    // value() yields an empty entry for a row past the end, where at() would be out of range.
    const QVariantMap entry = servers_.value(indexPath.row - 1).toMap();
    cell->loc->setText(TarvikResultText::place(entry, QStringLiteral("city"), QStringLiteral("country")));
    cell->units->setText(unitsText(isMetric_));
    cell->dist->setText(distanceText(entry, isMetric_));
    // Two empty optionals compare equal, so selSite_ is tested first: an entry without a site must
    // not be ticked while the choice is automatic.
    const bool chosen = selSite_ && siteOf(entry) == selSite_;
    cell->setAccessoryType(chosen ? UITableViewCellAccessoryCheckmark : UITableViewCellAccessoryNone);
    return cell;
}

double TarvikChooseSrvr::heightForRowAtIndexPath(UITableView*, const NSIndexPath&)
{
    return 56;
}

void TarvikChooseSrvr::didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    TarvikTcpSrvr& locator = TarvikTcpSrvr::defaultModel();
    if (indexPath.row == 0) {
        selSite_.reset();
        locator.saveSelectedServer(std::nullopt);
    } else if (indexPath.row - 1 < servers_.size()) {
        const QVariantMap entry = servers_.at(indexPath.row - 1).toMap();
        selSite_ = siteOf(entry);
        locator.saveSelectedServer(entry);
    }
    tableView->deselectRowAtIndexPath(indexPath, false);
    // The reload moves the tick, which cellForRowAtIndexPath derives from selSite_.
    tableView->reloadData();
}

} // namespace quovan
