/*
 * Shows one stored result as a fixed table and lets the user share it, delete it or open its place
 * on a map. viewDidLoad registers one prototype per row kind, and cellForRowAtIndexPath fills the
 * value labels from results_, relying on the order of the captions there. The share menu lives in
 * two members, popMenu_ and shareVC_, which are set together once the menu is on screen and
 * cleared together in popoverMenuDidDismiss. Deleting goes through an alert whose answer comes
 * back to alertViewClickedButtonAtIndex.
 */
#include "speedtest/screens/TarvikLibDetailsVC.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"
#include "speedtest/engine/SpeedTestResult.h"
#include "speedtest/engine/TarvikHistory.h"
#include "speedtest/screens/TarvikLibDetailCell.h"
#include "speedtest/screens/TarvikLibDetailMapVC.h"
#include "speedtest/screens/TarvikResultText.h"

#include <cmath>

namespace quovan {

namespace {

using R = SpeedTestResult;
using T = TarvikResultText;

const QString kName = QStringLiteral("NameCell"), kResults = QStringLiteral("ResultsCell"),
              kData = QStringLiteral("DataResultsCell"), kIpInfo = QStringLiteral("IpInfoCell"),
              kLocation = QStringLiteral("LocationCell"), kEmpty = QStringLiteral("EmptyCell"),
              kDel = QStringLiteral("DelCell");

// The delete row: its button across the row.
class DeleteCell : public UITableViewCell {
public:
    DeleteCell() : UITableViewCell(UITableViewCellStyleDefault, kDel) { setSelectionStyle(UITableViewCellSelectionStyleNone); }
    QPointer<UIButton> button;
    void layoutSubviews() override
    {
        UITableViewCell::layoutSubviews();
        // The constructor makes no button; the prototype in viewDidLoad adds it. A 320 by 50 row
        // gives a button of 290 by 42.
        if (button)
            button->setFrame(contentView()->bounds().adjusted(15, 4, -15, -4));
    }
};

// Both coordinates as finite numbers, or nothing.
std::optional<std::pair<double, double>> coordinates(const QVariantMap& r)
{
    // The places row and its tap handler both ask this, so the arrow is shown exactly when a tap
    // has a point to open. NaN and infinity count as missing.
    const auto lat = R::number(r, R::kClientLat), lng = R::number(r, R::kClientLng);
    if (!lat || !lng || !std::isfinite(*lat) || !std::isfinite(*lng))
        return std::nullopt;
    return std::pair{*lat, *lng};
}

} // namespace

TarvikLibDetailsVC::TarvikLibDetailsVC()
{
    setTitle(QStringLiteral("Result Details"));
}

UIViewControllerPtr TarvikLibDetailsVC::instantiate(const QString& identifier)
{
    // A storyboard without the scene is treated like no storyboard. An unknown identifier yields
    // nullptr, which the callers catch after their dynamic_pointer_cast.
    if (auto sb = storyboard(); sb && sb->hasScene(identifier))
        return sb->instantiateViewControllerWithIdentifier(identifier);
    // Opened outside a storyboard: the same screens made directly.
    if (identifier == QLatin1String("ShareMenu"))
        return std::make_shared<TarvikShareMenuVC>();
    if (identifier == QLatin1String("Location"))
        return std::make_shared<TarvikLibDetailMapVC>();
    return nullptr;
}

void TarvikLibDetailsVC::loadView()
{
    UIViewController::loadView();
    table_.install(view(), this, view()->bounds());
    table_->setBackgroundColor(UIColor::groupTableViewBackgroundColor());
    table_->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    menuButton_ = UIBarButtonItem::withTitle(QStringLiteral("Share"), UIBarButtonItemStylePlain,
                                             [this](UIBarButtonItem* sender) { shareResults(sender); });
    navigationItem()->setRightBarButtonItem(menuButton_);
}

void TarvikLibDetailsVC::viewDidLoad()
{
    AnalyticsTrackedViewController::viewDidLoad();
    // heightForRowAtIndexPath reads biPad_, so it is set before the reload below.
    biPad_ = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    setScreenName(QStringLiteral("History Details (PRO)"));

    const bool pad = biPad_;
    const struct {
        QString id, header;
        QStringList captions;
    } prototypes[] = {
        {kName, QString(), {}},
        {kResults, QStringLiteral("Speed"), {"Ping", "Upload", "Download"}},
        {kData, QStringLiteral("Data"), {"Uploaded", "Upload time", "Downloaded", "Download time"}},
        {kIpInfo, QStringLiteral("Network"), {"Route", "Server IP", "External IP", "Local IP"}},
        {kLocation, QStringLiteral("Location"), {"Server", "Test location"}},
    };
    // p and pad are captured by copy because the table keeps the factory after this local array is
    // gone.
    for (const auto& p : prototypes)
        table_->registerCellPrototype(p.id, [p, pad] { return new TarvikLibDetailCell(p.id, p.header, p.captions, pad); });
    table_->registerCellPrototype(kEmpty, [] {
        auto* cell = new UITableViewCell(UITableViewCellStyleDefault, kEmpty);
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        return cell;
    });
    table_->registerCellPrototype(kDel, [this] {
        auto* cell = new DeleteCell();
        cell->button = new UIButton(UIButtonTypeSystem);
        cell->button->setTitle(QStringLiteral("Delete Result"));
        cell->button->setTitleColor(UIColor::redColor());
        cell->button->setTag(1);
        cell->button->addTarget(this, &TarvikLibDetailsVC::deleteResult, UIControlEventTouchUpInside);
        cell->contentView()->addSubview(cell->button);
        return cell;
    });
    table_->setTableFooterView(new UIView(CGRect(0, 0, 0, 0)));
    table_->reloadData();
}

void TarvikLibDetailsVC::viewDidLayoutSubviews()
{
    table_->setFrame(view()->bounds());
}

int TarvikLibDetailsVC::numberOfRowsInSection(UITableView*, int)
{
    // Rows 5 and 6, the spacer and the delete button, exist only with isDel_; the height and
    // identifier tables cover all seven either way.
    return isDel_ ? 7 : 5;
}

double TarvikLibDetailsVC::heightForRowAtIndexPath(UITableView*, const NSIndexPath& indexPath)
{
    static const double phone[] = {70, 125, 155, 155, 100, 15, 50};
    static const double pad[] = {90, 155, 190, 190, 115, 15, 70};
    // The clamp matches the one in cellForRowAtIndexPath and keeps an unexpected row inside the
    // seven entries.
    const int row = std::clamp(indexPath.row, 0, 6);
    return biPad_ ? pad[row] : phone[row];
}

UITableViewCell* TarvikLibDetailsVC::cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    const QVariantMap& r = results_;
    const QString ids[] = {kName, kResults, kData, kIpInfo, kLocation, kEmpty, kDel};
    UITableViewCell* plain = tableView->dequeueReusableCellWithIdentifier(ids[std::clamp(indexPath.row, 0, 6)]);
    plain->setBackgroundColor(UIColor::clearColor());
    // The spacer and delete cells are not TarvikLibDetailCell, so the cast fails and they go out
    // with just the clear background.
    auto* cell = dynamic_cast<TarvikLibDetailCell*>(plain);
    if (!cell)
        return plain;
    switch (indexPath.row) {
    case 0: {
        // A missing interface gives an empty optional, which equals neither 3 nor 2, so the image
        // is cleared; a reused cell would otherwise keep its old icon.
        const auto ifa = R::integer(r, R::kInterface);
        cell->iconView->setImage(ifa == 3   ? UIImage::imageNamed(QStringLiteral("CellIconBlack32.png"))
                                 : ifa == 2 ? UIImage::imageNamed(QStringLiteral("WifiIconBlue32.png"))
                                            : UIImage());
        cell->txtLabel->setText(T::text(r, R::kTestName));
        cell->txt2Label->setText(T::testDate(r, DateStyle::Medium, DateStyle::Short));
        break;
    }
    case 1:
        // Label n pairs with caption n of the prototype in viewDidLoad: ping, upload, download.
        // Reordering one list without the other would put values beside the wrong caption.
        cell->detailLabel->setText(T::ping(r));
        cell->detail2Label->setText(T::mbps(r, R::kUploadRate));
        cell->detail3Label->setText(T::mbps(r, R::kDownloadRate));
        break;
    case 2:
        cell->detailLabel->setText(T::megabytes(r, R::kUploadBytes));
        cell->detail2Label->setText(T::seconds(r, R::kUploadTime));
        cell->detail3Label->setText(T::megabytes(r, R::kDownloadBytes));
        cell->detail4Label->setText(T::seconds(r, R::kDownloadTime));
        break;
    case 3: {
        const auto hops = R::integer(r, R::kHops);
        // Only a missing count reads "Unknown"; a stored 0 would read "0 hops".
        cell->detailLabel->setText(hops ? QStringLiteral("%1 hops").arg(*hops) : QStringLiteral("Unknown"));
        cell->detail2Label->setText(T::text(r, R::kServerIp));
        cell->detail3Label->setText(T::text(r, R::kClientExtIp));
        cell->detail4Label->setText(T::text(r, R::kClientIp));
        break;
    }
    case 4: {
        cell->detailLabel->setText(T::place(r, R::kServerCity, R::kServerCountry));
        const auto at = coordinates(r);
        cell->detail2Label->setText(at ? T::fixed(at->first, 3) + QStringLiteral(", ") + T::fixed(at->second, 3)
                                       : QString());
        // Both settings are written in either case, as the cell may be a reused one that still has
        // the other look.
        cell->setAccessoryType(at ? UITableViewCellAccessoryDisclosureIndicator : UITableViewCellAccessoryNone);
        cell->setSelectionStyle(at ? UITableViewCellSelectionStyleGray : UITableViewCellSelectionStyleNone);
        break;
    }
    default:
        break;
    }
    return cell;
}

void TarvikLibDetailsVC::didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row != 4)
        return;
    const auto at = coordinates(results_);
    // The missing arrow doesn't stop a tap from arriving, so the point is checked again here.
    if (!at || !navigationController())
        return;
    auto map = std::dynamic_pointer_cast<TarvikLibDetailMapVC>(instantiate(QStringLiteral("Location")));
    if (!map)
        return;
    // The location is made from single-precision values.
    map->setLoc(CLLocationCoordinate2D{T::singlePrecision(at->first), T::singlePrecision(at->second)});
    navigationController()->pushViewController(map, true);
}

void TarvikLibDetailsVC::shareResults(QObject*)
{
    if (popMenu_)
        return; // one menu at a time
    auto menu = std::dynamic_pointer_cast<TarvikShareMenuVC>(instantiate(QStringLiteral("ShareMenu")));
    if (!menu)
        return;
    menu->setDelegate(sharedAs<TarvikShareMenuDelegate>());
    // The menu hangs from the top edge, 10 points in from the right, on the Share button's side.
    const CGPoint at(view()->frame().width() - 10, 0);
    QPointer<VazPopoverMenu> shown =
        VazPopoverMenu::showPopoverMenuAtPoint(at, view(), menu->view(), sharedAs<VazPopoverMenuDelegate>());
    // The members are set only after this test, so a menu that failed to open can't block the next
    // attempt.
    if (!shown) {
        menu->setDelegate(nullptr);
        return; // no window to show it in
    }
    // Holds the controller whose view the popover is showing until popoverMenuDidDismiss lets it
    // go.
    shareVC_ = std::move(menu);
    popMenu_ = shown;
    menuButton_->setImage(UIImage::imageNamed(QStringLiteral("SystemMenuOpen.png")));
}

void TarvikLibDetailsVC::shareMenuViewDidSelectRowAtIndexPath(TarvikShareMenuVC*, const NSIndexPath& indexPath)
{
    // Section 2 only closes the menu; a row of another section shares first. shareResults_ keeps
    // the sharing object alive after this call returns.
    if (indexPath.section != 2) {
        shareResults_ = TarvikShareResults::initWithVC(shared_from_this());
        shareResults_->showSharedResults(results_, indexPath);
    }
    if (popMenu_)
        popMenu_->dismiss();
}

void TarvikLibDetailsVC::popoverMenuDidDismiss(VazPopoverMenu* menu)
{
    // A menu opened again meanwhile stays: only the one held now ends here.
    if (menu != popMenu_)
        return;
    menuButton_->setImage(UIImage());
    // The delegate goes before the controller, since someone else may still hold the controller
    // and it could call back.
    if (shareVC_)
        shareVC_->setDelegate(nullptr);
    shareVC_.reset();
    popMenu_ = nullptr;
}

void TarvikLibDetailsVC::deleteResult(QObject*)
{
    UIAlertView::make(QStringLiteral("Delete Result"), QStringLiteral("Delete this result from history?"),
                      sharedAs<UIAlertViewDelegate>(), QStringLiteral("Cancel"), {QStringLiteral("Delete")})
        ->show();
}

void TarvikLibDetailsVC::alertViewClickedButtonAtIndex(UIAlertView*, int buttonIndex)
{
    // Index 0 is Cancel and 1 is Delete, the first of the other buttons.
    if (buttonIndex != 1)
        return;
    // The whole result map is handed over to say which entry to delete, not a row index.
    TarvikHistory().deleteItem(results_);
    if (navigationController())
        navigationController()->popViewControllerAnimated(true);
}

} // namespace quovan
