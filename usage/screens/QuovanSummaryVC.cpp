#include "usage/screens/QuovanSummaryVC.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"
#include "toolkit/ui/VazStringValue.h"
#include "usage/model/InterfaceType.h"
#include "usage/screens/CntrSumCell.h"
#include "usage/screens/QuovanEmailVC.h"
#include "usage/screens/QuovanRatioCell.h"
#include "usage/screens/QuovanSummaryCell.h"
#include "usage/screens/QuovanUsingVC.h"

namespace quovan {

namespace {

const QString kDisplayUnits = QStringLiteral("Display Units");

QuovanUsageModel& model() { return QuovanUsageModel::defaultModel(); }

// The prototype of a summary row: what differs between the two interfaces.
struct SummaryPrototype {
    QString identifier, name, icon, inactiveIcon, segue;
};

} // namespace

QuovanSummaryVC::QuovanSummaryVC() = default;

void QuovanSummaryVC::loadView()
{
    UIViewController::loadView();
    table_.install(view(), this, view()->bounds());

    // The storyboard's prototypes: their views, icons, segues and actions.
    using Action = void (QuovanSummaryVC::*)(QObject*);
    const std::pair<SummaryPrototype, Action> summaries[] = {
        {{"CellSummary", "Cellular", "CellTowerIconGreen32.png", "CellTowerIconGray32.png", "CellDetails"},
         &QuovanSummaryVC::cellHistoryPressed},
        {{"WifiSummary", "WiFi", "WifiIconBlue32.png", "WifiIconGray32.png", "WifiDetails"},
         &QuovanSummaryVC::wifiHistoryPressed},
    };
    for (const auto& [p, history] : summaries) {
        table_->registerCellPrototype(p.identifier, [this, p = p, history = history] {
            auto* cell = new QuovanSummaryCell(UITableViewCellStyleDefault, p.identifier);
            cell->ifaLbl->setText(localizedString(p.name));
            cell->iconView->setImage(UIImage::imageNamed(p.icon));
            cell->iconView->setHighlightedImage(UIImage::imageNamed(p.inactiveIcon)); // highlighted: not in use
            cell->setSelectionSegueIdentifier(p.segue);
            cell->historyButton->addTarget(this, history, UIControlEventTouchUpInside);
            return cell;
        });
    }
    table_->registerClassForCellReuseIdentifier<QuovanRatioCell>(QStringLiteral("RatioCell"));
    table_->registerCellPrototype(QStringLiteral("EmptyCell"), [] {
        auto* cell = new UITableViewCell(UITableViewCellStyleDefault, QStringLiteral("EmptyCell"));
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        cell->setShowsSeparator(false);
        cell->setBackgroundColor(UIColor::groupTableViewBackgroundColor());
        return cell;
    });
    table_->registerCellPrototype(QStringLiteral("CounterHeader"), [this] {
        auto* cell = new UITableViewCell(UITableViewCellStyleDefault, QStringLiteral("CounterHeader"));
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        cell->textLabel()->setText(localizedString(QStringLiteral("Data Counters")));
        cell->textLabel()->setFont(UIFont::boldSystemFontOfSize(17));
        auto* add = new UIButton(UIButtonTypeContactAdd, CGRect(0, 0, 32, 32));
        add->addTarget(this, &QuovanSummaryVC::addNewCounter, UIControlEventTouchUpInside);
        cell->setAccessoryView(add);
        return cell;
    });
    table_->registerCellPrototype(QStringLiteral("Counter"), [] {
        auto* cell = new CntrSumCell(UITableViewCellStyleDefault, QStringLiteral("Counter"));
        cell->setSelectionSegueIdentifier(QStringLiteral("EditCounter"));
        return cell;
    });

    // The navigation bar: the menu (settings), About, the report and the how-to pages.
    menuButton_ = UIBarButtonItem::withTitle(localizedString(QStringLiteral("Settings")), UIBarButtonItemStylePlain);
    menuButton_->setSegueIdentifier(QStringLiteral("Settings"));
    navigationItem()->setLeftBarButtonItem(menuButton_);
    auto email = UIBarButtonItem::withTitle(localizedString(QStringLiteral("Report")), UIBarButtonItemStylePlain,
                                            [this](UIBarButtonItem* sender) { emailResults(sender); });
    auto help = UIBarButtonItem::withTitle(QStringLiteral("?"), UIBarButtonItemStylePlain);
    help->setSegueIdentifier(QStringLiteral("UsingQuovan"));
    auto* infoButton = new UIButton(UIButtonTypeInfoLight, CGRect(0, 0, 22, 22));
    infoButton->addTarget([this](UIControl* sender) { performSegueWithIdentifier(QStringLiteral("About"), sender); },
                          UIControlEventTouchUpInside);
    auto info = UIBarButtonItem::withCustomView(infoButton);
    navigationItem()->setRightBarButtonItems({info, help, email});
}

void QuovanSummaryVC::viewDidLoad()
{
    AnalyticsTrackedViewController::viewDidLoad();
    setTitle(QStringLiteral("Quovan Pro"));
    biPad_ = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;

    cellSumCell_ = static_cast<QuovanSummaryCell*>(table_->dequeueReusableCellWithIdentifier(QStringLiteral("CellSummary")));
    cellSumCell_->initView(UIColor::colorWithRed(0, 1, 0, 1));
    wifiSumCell_ = static_cast<QuovanSummaryCell*>(table_->dequeueReusableCellWithIdentifier(QStringLiteral("WifiSummary")));
    wifiSumCell_->initView(UIColor::colorWithRed(0.19921875, 0.59765625, 0.99609375, 1));
    ratioCell_ = static_cast<QuovanRatioCell*>(table_->dequeueReusableCellWithIdentifier(QStringLiteral("RatioCell")));
    ratioCell_->initView(UIColor::colorWithRed(0, 1, 0, 1));

    UserDefaults& defaults = UserDefaults::standard();
    if (!defaults.objectForKey(QStringLiteral("First Run")).isValid()) {
        // Written before the model exists, so that it finds "Background Monitoring" set.
        defaults.setBool(true, QStringLiteral("First Run"));
        defaults.setBool(true, QStringLiteral("Background Monitoring"));
        defaults.setInteger(DisplayUnitsMegabytes, kDisplayUnits);
        defaults.setInteger(0, QStringLiteral("Display Badge"));
        performSegueWithIdentifier(QStringLiteral("UsingQuovanFirstRun"), nullptr);
    }

    QuovanUsageModel& m = model();
    m.setActiveView(sharedAs<QuovanActiveView>());
    m.update();

    setScreenName(QStringLiteral("Summary (Pro)"));
}

void QuovanSummaryVC::viewWillAppear(bool animated)
{
    AnalyticsTrackedViewController::viewWillAppear(animated);
    QuovanUsageModel& m = model();
    m.update();
    m.setActiveView(sharedAs<QuovanActiveView>());
    if (table_)
        table_->reloadData();
}

int QuovanSummaryVC::supportedInterfaceOrientations()
{
    return biPad_ ? UIInterfaceOrientationMaskAll : UIInterfaceOrientationMaskPortrait;
}

int QuovanSummaryVC::numberOfSectionsInTableView(UITableView*) { return 1; }

int QuovanSummaryVC::numberOfRowsInSection(UITableView*, int)
{
    QuovanUsageModel& m = model();
    return m.counters().count() + (m.ifaDatesSync() ? 6 : 4);
}

std::optional<int> QuovanSummaryVC::counterIndexForRow(int row)
{
    QuovanUsageModel& m = model();
    const int first = m.ifaDatesSync() ? 6 : 4;
    if (row < first || row - first >= m.counters().count())
        return std::nullopt;
    return row - first;
}

double QuovanSummaryVC::heightForRowAtIndexPath(UITableView*, const NSIndexPath& indexPath)
{
    const int row = indexPath.row;
    const bool sync = model().ifaDatesSync();
    switch (row) {
    case 0:
    case 1:
        return biPad_ ? 200 : 150;
    case 2:
        return 10;
    case 3:
        return sync ? (biPad_ ? 90 : 60) : 45;
    case 4:
        return sync ? 10 : 100;
    case 5:
        return sync ? 45 : 100;
    default:
        return 100;
    }
}

UITableViewCell* QuovanSummaryVC::cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    QuovanUsageModel& m = model();
    const int row = indexPath.row;
    const bool sync = m.ifaDatesSync();
    if (row == 0) {
        cellSumCell_->updateValues(m.cell());
        return cellSumCell_;
    }
    if (row == 1) {
        wifiSumCell_->updateValues(m.wifi());
        return wifiSumCell_;
    }
    if (row == 2 || (sync && row == 4))
        return table_->dequeueReusableCellWithIdentifier(QStringLiteral("EmptyCell"));
    if (sync && row == 3) {
        ratioCell_->updateValue();
        return ratioCell_;
    }
    if ((sync && row == 5) || (!sync && row == 3))
        return tableView->dequeueReusableCellWithIdentifier(QStringLiteral("CounterHeader"));

    auto* cell = static_cast<CntrSumCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("Counter")));
    QuovanCounterModel& counters = m.counters();
    counters.setSelected(row - (sync ? 6 : 4));
    const VazStringValue units = VazStringValue::initWithUnits(int(UserDefaults::standard().integerForKey(kDisplayUnits)));
    if (cell->iconView)
        cell->iconView->setImage(UIImage::imageNamed(counters.getInterfaceType().value_or(0) == 2
                                                         ? QStringLiteral("WifiIconBlue32.png")
                                                         : QStringLiteral("CellTowerIconGreen32.png")));
    if (cell->headingLabel)
        cell->headingLabel->setText(counters.getName().value_or(QString()));
    if (cell->dateLabel) {
        const std::optional<QDateTime> start = counters.getStartDate();
        cell->dateLabel->setText(start ? DateFormatter(DateStyle::Medium, DateStyle::Short).stringFromDate(*start) : QString());
    }
    if (cell->usageInLabel)
        cell->usageInLabel->setText(units.stringValueWithUnits(counters.usedIn()));
    if (cell->usageOutLabel)
        cell->usageOutLabel->setText(units.stringValueWithUnits(counters.usedOut()));
    if (cell->usageLabel)
        cell->usageLabel->setText(units.stringValueWithUnits(counters.usedTotal()));
    return cell;
}

UIView* QuovanSummaryVC::viewForFooterInSection(UITableView*, int)
{
    return new UIView(); // no separators below the last row
}

void QuovanSummaryVC::prepareForSegue(UIStoryboardSegue& segue, QObject* sender)
{
    const QString& id = segue.identifier();
    navigationItem()->setBackBarButtonItem(UIBarButtonItem::withTitle(
        localizedString(id == QStringLiteral("UsingQuovan") ? QStringLiteral("Cancel") : QStringLiteral("Back"))));

    QuovanUsageModel& m = model();
    if (id == QStringLiteral("UsingQuovan") || id == QStringLiteral("UsingQuovanFirstRun")) {
        if (auto pager = segue.destinationAs<QuovanUsingVC>())
            pager->setIsFirstRun(id == QStringLiteral("UsingQuovanFirstRun"));
    } else if (id == QStringLiteral("CellDetails")) {
        m.setActiveIfa(&m.cell());
    } else if (id == QStringLiteral("WifiDetails")) {
        m.setActiveIfa(&m.wifi());
    } else if (id == QStringLiteral("EditCounter")) {
        // The counter of the row that was tapped, which the segue carries as its sender.
        std::optional<int> row;
        if (auto* cell = qobject_cast<UITableViewCell*>(sender); cell && table_) {
            if (const auto ip = table_->indexPathForCell(cell))
                row = ip->row;
        } else if (table_ && table_->indexPathForSelectedRow()) {
            row = table_->indexPathForSelectedRow()->row;
        }
        if (const auto index = row ? counterIndexForRow(*row) : std::nullopt)
            m.counters().setSelected(*index);
    }
}

void QuovanSummaryVC::addNewCounter(QObject*)
{
    auto sheet = UIActionSheet::make(localizedString(QStringLiteral("Add Counter for Interface...")),
                                     sharedAs<UIActionSheetDelegate>(), localizedString(QStringLiteral("Cancel")),
                                     QString(), {localizedString(QStringLiteral("Cellular")), localizedString(QStringLiteral("WiFi"))});
    sheet->showInView(view());
}

void QuovanSummaryVC::actionSheetClickedButtonAtIndex(UIActionSheet*, int buttonIndex)
{
    if (buttonIndex != 0 && buttonIndex != 1)
        return; // the cancel button
    model().counters().addCounterForInterface(buttonIndex == 0 ? InterfaceCellular : InterfaceWifi);
    navigationItem()->setBackBarButtonItem(UIBarButtonItem::withTitle(localizedString(QStringLiteral("Back"))));
    performSegueWithIdentifier(QStringLiteral("AddCounter"), nullptr);
}

void QuovanSummaryVC::emailResults(QObject*)
{
    if (auto composer = QuovanEmailVC::make()) {
        if (composer->emailResults())
            presentViewController(composer, true);
        return;
    }
    // Nothing set up to send: the user's own mail program, and word when there is none.
    if (!QuovanEmailVC::openInMailProgram())
        UIAlertView::make(QStringLiteral("Email Results Error"),
                          QStringLiteral("No mail program could be opened for the report. Set \"Mail Command\" to send it from here."),
                          nullptr, QStringLiteral("OK"))
            ->show();
}

void QuovanSummaryVC::cellHistoryPressed(QObject*)
{
    QuovanUsageModel& m = model();
    m.setActiveIfa(&m.cell());
    performSegueWithIdentifier(QStringLiteral("Billing History"), nullptr);
}

void QuovanSummaryVC::wifiHistoryPressed(QObject*)
{
    QuovanUsageModel& m = model();
    m.setActiveIfa(&m.wifi());
    performSegueWithIdentifier(QStringLiteral("Billing History"), nullptr);
}

void QuovanSummaryVC::firstRun(QObject*)
{
    if (!storyboard() || !navigationController())
        return;
    if (auto setup = storyboard()->instantiateViewControllerWithIdentifier(QStringLiteral("First Run")))
        navigationController()->pushViewController(setup, false);
}

} // namespace quovan
