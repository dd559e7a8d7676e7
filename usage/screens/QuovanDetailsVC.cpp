/*
 * Builds the table for one usage interface, from the cycle's totals down to the counters since the
 * last run. loadView registers a cell prototype under each reuse name, viewDidLoad fixes the
 * display units, the interface and the history cell, and cellForRowAtIndexPath then reads all
 * three, so the rows depend on both steps having run. Each appearance updates the model and
 * reloads the table, which is how a change made in an editor becomes visible on return. Tapping a
 * row with a segue identifier leads through prepareForSegue, where the editor receives the same
 * interface pointer this screen reads.
 */
#include "usage/screens/QuovanDetailsVC.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIStoryboardSegue.h"
#include "toolkit/ui/VazCellLayout.h"
#include "toolkit/ui/VazTableCell.h"
#include "usage/model/InterfaceType.h"
#include "usage/screens/AlertLevelsText.h"
#include "usage/screens/CntrSummaryCell.h"
#include "usage/screens/DataUsageCell.h"
#include "usage/screens/DisplaySettings.h"
#include "usage/screens/QuovanIfaEditing.h"

namespace quovan {

namespace {

QuovanUsageModel& model() { return QuovanUsageModel::defaultModel(); }

// The values are the table positions from top to bottom, and RowCount, being last, is the number
// of rows. A new row also needs a case in the height and cell switches; without one it gets the
// default height and is drawn as an empty spacer.
enum DetailRow : int {
    RowUsage = 0,
    RowHistory,
    RowCycle,
    RowQuota,
    RowAdjustment,
    RowNotify,
    RowSpacer1,
    RowReboot,
    RowSpacer2,
    RowLastRun,
    RowCount
};

// A two-line row (day of cycle, quota) whose values get most of the width.
class TwoLineCell : public VazTableCell {
public:
    using VazTableCell::VazTableCell;
    void layoutSubviews() override
    {
        // The base class lays out first, so the frames set by the next call are the ones that
        // remain.
        VazTableCell::layoutSubviews();
        layoutCellRows(contentView(), {{textLabel, detailTextLabel}, {text2Label, detail2TextLabel}}, 0.34);
    }
};

// The captions are localized, but the segue identifier is used as it stands, because
// prepareForSegue compares it with fixed English names. "Billing Cycle" serves as both caption and
// identifier, so changing one must not change the other by accident.
VazTableCell* makeTwoLineCell(const QString& id, const QString& caption, const QString& caption2, const QString& segue)
{
    auto* cell = new TwoLineCell(UITableViewCellStyleDefault, id);
    // The value column can hold long text, such as two dates or an amount with a percentage, so
    // the font shrinks rather than the text being cut off.
    cell->detailTextLabel->setAdjustsFontSizeToFitWidth(true);
    cell->detail2TextLabel->setAdjustsFontSizeToFitWidth(true);
    cell->textLabel->setText(localizedString(caption));
    cell->text2Label->setText(localizedString(caption2));
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    cell->setSelectionSegueIdentifier(segue);
    return cell;
}

UITableViewCell* makeValueCell(const QString& id, const QString& caption, const QString& segue)
{
    auto* cell = new UITableViewCell(UITableViewCellStyleValue1, id);
    cell->textLabel()->setText(localizedString(caption));
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    cell->setSelectionSegueIdentifier(segue);
    return cell;
}

} // namespace

// Megabytes is only a starting value, so that the member is usable before viewDidLoad replaces it
// with the stored units.
QuovanDetailsVC::QuovanDetailsVC() : vazString_(VazStringValue::initWithUnits(DisplayUnitsMegabytes)) {}

void QuovanDetailsVC::loadView()
{
    UIViewController::loadView();
    // The table has to be installed before the registrations below, which all go through it.
    table_.install(view(), this, view()->bounds());

    table_->registerClassForCellReuseIdentifier<DataUsageCell>(QStringLiteral("UsageHeader"));
    table_->registerClassForCellReuseIdentifier<RecentHistoryCell>(QStringLiteral("History"));
    // The reuse name appears in the registration, in the cell itself and in cellForRowAtIndexPath;
    // all three have to stay the same.
    table_->registerCellPrototype(QStringLiteral("CycleDate"), [] {
        return makeTwoLineCell(QStringLiteral("CycleDate"), QStringLiteral("Billing Cycle"), QStringLiteral("Cycle Dates"),
                               QStringLiteral("Billing Cycle"));
    });
    table_->registerCellPrototype(QStringLiteral("QuotaProj"), [] {
        return makeTwoLineCell(QStringLiteral("QuotaProj"), QStringLiteral("Quota"), QStringLiteral("Projected"),
                               QStringLiteral("Quota"));
    });
    table_->registerCellPrototype(QStringLiteral("Adjustment"), [] {
        return makeValueCell(QStringLiteral("Adjustment"), QStringLiteral("Usage Adjustment"), QStringLiteral("Adjust Usage"));
    });
    table_->registerCellPrototype(QStringLiteral("Notify"), [] {
        return makeValueCell(QStringLiteral("Notify"), QStringLiteral("Alerts"), QStringLiteral("Notifications"));
    });
    // Used for both spacer rows: it takes the table's background colour and shows neither
    // separator nor selection, so it looks like a gap.
    table_->registerCellPrototype(QStringLiteral("EmptyCell"), [] {
        auto* cell = new UITableViewCell(UITableViewCellStyleDefault, QStringLiteral("EmptyCell"));
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        cell->setShowsSeparator(false);
        cell->setBackgroundColor(UIColor::groupTableViewBackgroundColor());
        return cell;
    });
    // One prototype serves both the reboot and the last-run row. Only the icon, which they share,
    // is set here; whatever differs is written by fillCounter.
    table_->registerCellPrototype(QStringLiteral("Counter"), [] {
        auto* cell = new CntrSummaryCell(UITableViewCellStyleDefault, QStringLiteral("Counter"));
        cell->iconView->setImage(UIImage::imageNamed(QStringLiteral("TabUsageIcon.png")));
        return cell;
    });
}

void QuovanDetailsVC::viewDidLoad()
{
    AnalyticsTrackedViewController::viewDidLoad();
    biPad_ = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    // The units are read once per load. viewWillAppear does not read them again, so a screen that
    // is already loaded keeps the units it started with.
    vazString_ = VazStringValue::initWithUnits(storedDisplayUnits());
    // The interface is also chosen only once. If the model's active interface changes later, this
    // screen and the editors opened from it stay with the one picked here.
    ifa_ = model().activeIfa();
    if (!ifa_)
        ifa_ = &model().cell(); // opened without a chosen interface: show the cellular one
    // The history cell is dequeued once and kept, so its setup runs a single time and the history
    // row gets the same object on each reload. The cast relies on "History" being registered with
    // RecentHistoryCell in loadView.
    historyCell_ = static_cast<RecentHistoryCell*>(table_->dequeueReusableCellWithIdentifier(QStringLiteral("History")));
    historyCell_->setupHistory();
    setTitle(localizedString(ifa_->ifaType() == InterfaceCellular ? QStringLiteral("Cell Usage") : QStringLiteral("WiFi Usage")));
    setScreenName(QStringLiteral("Usage Details (Pro)"));
}

void QuovanDetailsVC::viewWillAppear(bool animated)
{
    AnalyticsTrackedViewController::viewWillAppear(animated);
    QuovanUsageModel& m = model();
    // The update comes before the reload because the rows compute their text from the model's
    // current figures; in the other order they would show the old ones.
    m.update();
    m.setActiveView(sharedAs<QuovanActiveView>());
    if (table_)
        table_->reloadData();
}

int QuovanDetailsVC::supportedInterfaceOrientations()
{
    return biPad_ ? UIInterfaceOrientationMaskAll : UIInterfaceOrientationMaskPortrait;
}

bool QuovanDetailsVC::shouldAutorotateToInterfaceOrientation(int orientation)
{
    return orientation == UIInterfaceOrientationPortrait;
}

int QuovanDetailsVC::preferredInterfaceOrientationForPresentation() { return UIInterfaceOrientationPortrait; }

int QuovanDetailsVC::numberOfSectionsInTableView(UITableView*) { return 1; }

int QuovanDetailsVC::numberOfRowsInSection(UITableView*, int) { return RowCount; }

double QuovanDetailsVC::heightForRowAtIndexPath(UITableView*, const NSIndexPath& indexPath)
{
    // The sizes must follow the cell types: the two counter rows share a height, and the default
    // covers the cycle, quota, adjustment and alert rows.
    switch (indexPath.row) {
    case RowUsage:
        return biPad_ ? 120 : 100;
    case RowHistory:
        return biPad_ ? 170 : 150;
    case RowSpacer1:
    case RowSpacer2:
        return 10;
    case RowReboot:
    case RowLastRun:
        return biPad_ ? 100 : 80;
    default:
        return biPad_ ? 60 : 50;
    }
}

UITableViewCell* QuovanDetailsVC::cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    QuovanIfaModel& ifa = *ifa_;
    const DateFormatter shortDate(DateStyle::Short, DateStyle::None);
    switch (indexPath.row) {
    case RowUsage: {
        auto* cell = static_cast<DataUsageCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("UsageHeader")));
        const bool cellular = ifa.ifaType() == InterfaceCellular;
        const QString icon = cellular ? (ifa.isActive() ? "CellTowerIconGreen.png" : "CellTowerIconOff.png")
                                      : (ifa.isActive() ? "WifiIconBlue.png" : "WifiIconOff.png");
        cell->image->setImage(UIImage::imageNamed(icon));
        cell->usageLabel->setText(vazString_.stringValueWithUnits(ifa.totalBytesForCycle()));
        cell->sentLabel->setText(localizedString(QStringLiteral("%1 sent")).arg(vazString_.stringValueWithUnits(ifa.outBytesForCycle())));
        cell->rcvdLabel->setText(
            localizedString(QStringLiteral("%1 received")).arg(vazString_.stringValueWithUnits(ifa.inBytesForCycle())));
        return cell;
    }
    case RowHistory:
        // The kept cell is refilled on each request, since its setup in viewDidLoad does not give
        // it the interface.
        historyCell_->updateHistory(ifa_);
        return historyCell_;
    case RowCycle: {
        auto* cell = static_cast<VazTableCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("CycleDate")));
        // The chained calls fill the lowest remaining marker each time, so the day must come first
        // and the cycle length second.
        cell->detailTextLabel->setText(localizedString(QStringLiteral("%1 of %2 days"))
                                           .arg(VazStringValue::stringDaySuffix(ifa.billingDayIntoCycle()))
                                           .arg(ifa.billingNumberOfDaysInCycle()));
        // The cycle's last day is the calendar day before its end (a day is
        // not always 86,400 seconds long).
        const QDateTime end = ifa.billingCycleEndDate();
        // With a start of 1 April and an end of 1 May, the row reads 1 April to 30 April. An
        // invalid end has no day before it and goes to the formatter unchanged.
        cell->detail2TextLabel->setText(QStringLiteral("%1 - %2").arg(
            shortDate.stringFromDate(ifa.billingCycleStartDate()),
            shortDate.stringFromDate(end.isValid() ? Calendar::addDays(end, -1) : end)));
        return cell;
    }
    case RowQuota: {
        auto* cell = static_cast<VazTableCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("QuotaProj")));
        const std::optional<ByteCount> quotaValue = ifa.quotaForCycle();
        // A quota that was never set and a stored quota of 0 become the same value here, and both
        // mean an unlimited plan.
        const ByteCount quota = quotaValue.value_or(0);
        const ByteCount total = ifa.totalBytesForCycle();
        // The order of the tests matters: zero is caught first because the last branch divides by
        // the quota, and the unknown marker is caught next because it is not an amount that can be
        // turned into a percentage.
        if (quota == 0) {
            cell->detailTextLabel->setText(localizedString(QStringLiteral("Unlimited Data Plan")));
        } else if (total == UnknownByteCount) {
            cell->detailTextLabel->setText(
                localizedString(QStringLiteral("Unknown of %1")).arg(vazString_.stringIntValueWithUnits(quota)));
        } else {
            // For example, 1536 MB used of a 2048 MB quota gives 0.75, shown as "75.00% of"
            // followed by the quota. Use above the quota is not capped, so the figure can pass
            // 100.
            const double percent = double(float(total) / float(quota)) * 100.0;
            cell->detailTextLabel->setText(QString::asprintf("%.2f%% of ", percent) + vazString_.stringIntValueWithUnits(quota));
        }
        const ByteCount projected = ifa.projectedBytesForCycle();
        // The cell is reused: red stays only while the projection is over a quota.
        const float over = quota != 0 && projected != 0 ? float(projected) / float(quota) : 0.0f;
        cell->detail2TextLabel->setTextColor(over > 1.0f ? UIColor::redColor() : UIColor::blackColor());
        // A projection of 0 stands for no projection at all, so it is shown as unknown even when a
        // quota exists.
        if (projected == 0) {
            cell->detail2TextLabel->setText(localizedString(QStringLiteral("Unknown")));
        } else if (quota != 0) {
            cell->detail2TextLabel->setText(vazString_.stringIntValueWithUnits(projected)
                                            + QString::asprintf(" (%.0f%% of quota)", double(over * 100.0f)));
        } else {
            cell->detail2TextLabel->setText(vazString_.stringIntValueWithUnits(projected));
        }
        return cell;
    }
    case RowAdjustment: {
        UITableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(QStringLiteral("Adjustment"));
        const std::optional<ByteCount> adjustment = ifa.adjustmentForCycle();
        // Unlike the quota, a stored 0 counts as a value here: it is shown as an amount, and
        // "None" appears only when no adjustment is set.
        cell->detailTextLabel()->setText(adjustment ? vazString_.stringValueWithUnits(*adjustment)
                                                    : localizedString(QStringLiteral("None")));
        return cell;
    }
    case RowNotify: {
        UITableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(QStringLiteral("Notify"));
        cell->detailTextLabel()->setText(alertLevelsText(ifa));
        return cell;
    }
    case RowReboot: {
        auto* cell = static_cast<CntrSummaryCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("Counter")));
        // The restart date comes from the model because it belongs to the device; the last-run
        // date further down belongs to the interface.
        fillCounter(cell, QStringLiteral("Since Device Reboot"), ifa.inBytesSinceReboot(), ifa.outBytesSinceReboot(),
                    ifa.totalBytesSinceReboot(), model().rebootDate());
        return cell;
    }
    case RowLastRun: {
        auto* cell = static_cast<CntrSummaryCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("Counter")));
        fillCounter(cell, QStringLiteral("Since Last Run"), ifa.inBytesSinceLastRun(), ifa.outBytesSinceLastRun(),
                    ifa.totalBytesSinceLastRun(), ifa.dateSinceLastRun());
        return cell;
    }
    // Only the two spacer rows should arrive here.
    default:
        return tableView->dequeueReusableCellWithIdentifier(QStringLiteral("EmptyCell"));
    }
}

// Serves both counter rows. A cell may have been used for the other row before, so every label
// that differs between them is written on each call, including the empty ones.
void QuovanDetailsVC::fillCounter(CntrSummaryCell* cell, const QString& heading, ByteCount in, ByteCount out,
                                  ByteCount total, const QDateTime& date) const
{
    cell->headingLabel->setText(localizedString(heading));
    cell->usageInLabel->setText(vazString_.stringValue(in));
    cell->usageOutLabel->setText(vazString_.stringValue(out));
    cell->usageLabel->setText(vazString_.stringValueWithUnits(total));
    if (date.isValid()) {
        // One formatter is used twice, first for the date alone and then for the time alone. Both
        // styles have to be switched in between, or the time label would show the date as well.
        DateFormatter formatter(DateStyle::Short, DateStyle::None);
        cell->dateLabel->setText(formatter.stringFromDate(date));
        formatter.setDateStyle(DateStyle::None);
        formatter.setTimeStyle(DateStyle::Short);
        cell->timeLabel->setText(formatter.stringFromDate(date));
    } else {
        // Clearing the labels matters because a reused cell would otherwise keep the date of its
        // previous row.
        cell->dateLabel->setText(QString());
        cell->timeLabel->setText(QString());
    }
}

// The history cell is given no segue identifier in this class, so its tap is handled by hand. The
// cycle, quota, adjustment and alert rows carry theirs from the prototypes and need nothing here.
void QuovanDetailsVC::didSelectRowAtIndexPath(UITableView*, const NSIndexPath& indexPath)
{
    if (indexPath.row == RowHistory)
        performSegueWithIdentifier(QStringLiteral("Billing History"), nullptr);
}

void QuovanDetailsVC::prepareForSegue(UIStoryboardSegue& segue, QObject*)
{
    // Only the four editors take the interface; "Billing History" returns early. An editor added
    // to the table must have its identifier listed here, or it opens without the interface.
    const QString& id = segue.identifier();
    if (id != QStringLiteral("Billing Cycle") && id != QStringLiteral("Adjust Usage") && id != QStringLiteral("Quota")
        && id != QStringLiteral("Notifications"))
        return;
    // A destination that does not implement QuovanIfaEditing is left alone and the segue still
    // goes ahead.
    if (auto editor = std::dynamic_pointer_cast<QuovanIfaEditing>(segue.destinationViewController()))
        editor->setIfa(ifa_);
}

} // namespace quovan
