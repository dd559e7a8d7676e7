/*
 * Shows a date wheel above a small table and edits an end date and an alert flag that belong to
 * the caller. Wheel, switch and clear row write through setDate_ and alertOnEndDate_, and after a
 * date change the table is reloaded so that cellForRowAtIndexPath reads the new value back. Both
 * pointers should be set before the view loads, because viewDidLoad takes the wheel's starting
 * date from them. Each use checks for null, so without them the screen still works but keeps
 * nothing.
 */
#include "usage/screens/QuovanCounterSelDate.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/services/Strings.h"
#include "toolkit/ui/VazSwitchTableCell.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/DisplaySettings.h"

namespace quovan {

QuovanCounterSelDate::QuovanCounterSelDate() { setTitle(localizedString(QStringLiteral("End Date"))); }

void QuovanCounterSelDate::loadView()
{
    UIViewController::loadView();
    UIView* root = view();
    const CGRect b = root->bounds();
    const double pickerH = 216;
    datePicker_ = new UIDatePicker(CGRect(0, 0, b.width(), pickerH));
    datePicker_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    datePicker_->addTarget(this, &QuovanCounterSelDate::datePickerChanged, UIControlEventValueChanged);
    root->addSubview(datePicker_);
    // The table takes what the wheel leaves: a view 480 high gives it 264, and one lower than 216
    // gives it 0. It has to be installed before the prototypes below can be registered on it.
    table_.install(root, this, CGRect(0, pickerH, b.width(), std::max(0.0, b.height() - pickerH)), UITableViewStyleGrouped);

    table_->registerCellPrototype(QStringLiteral("HdrCell"), [] {
        auto* cell = new UITableViewCell(UITableViewCellStyleDefault, QStringLiteral("HdrCell"));
        cell->textLabel()->setText(localizedString(QStringLiteral("The counter stops at the end date.")));
        cell->textLabel()->setTextColor(UIColor::darkGrayColor());
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        return cell;
    });
    table_->registerCellPrototype(QStringLiteral("EndDateCell"), [] {
        auto* cell = new UITableViewCell(UITableViewCellStyleValue1, QStringLiteral("EndDateCell"));
        cell->textLabel()->setText(localizedString(QStringLiteral("End Date")));
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        return cell;
    });
    // This prototype captures the controller, unlike the others, because its switch reports to
    // alertSwitchAction.
    table_->registerCellPrototype(QStringLiteral("AlertAtEndCell"), [this] {
        auto* cell = new VazSwitchTableCell(UITableViewCellStyleDefault, QStringLiteral("AlertAtEndCell"));
        cell->textLabel->setText(localizedString(QStringLiteral("Alert at End Date")));
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        cell->valSwitch->addTarget(this, &QuovanCounterSelDate::alertSwitchAction, UIControlEventValueChanged);
        return cell;
    });
    table_->registerCellPrototype(QStringLiteral("ClearEndDateCell"), [] {
        auto* cell = new UITableViewCell(UITableViewCellStyleDefault, QStringLiteral("ClearEndDateCell"));
        cell->textLabel()->setText(localizedString(QStringLiteral("Clear End Date")));
        cell->textLabel()->setTextColor(UIColor::redColor());
        cell->textLabel()->setTextAlignment(NSTextAlignmentCenter);
        return cell;
    });
}

void QuovanCounterSelDate::viewDidLoad()
{
    UIViewController::viewDidLoad();
    // No refresh of the editor runs while the picker is shown.
    QuovanUsageModel::defaultModel().setActiveView(nullptr);
    const QDateTime now = Clock::now();
    // Two checks are needed: the pointer may be null, and the date it points to may be unset.
    if (setDate_ && *setDate_) {
        datePicker_->setDate(**setDate_);
    } else {
        // Only moving the wheel sets a date; the alert is wanted by default.
        datePicker_->setDate(now);
        if (alertOnEndDate_)
            *alertOnEndDate_ = true;
    }
    // The same now serves as starting date and as minimum, so a wheel opened without a date never
    // starts below its own limit.
    datePicker_->setMinimumDate(now);
}

int QuovanCounterSelDate::supportedInterfaceOrientations() { return orientationsForDeviceIdiom(); }

int QuovanCounterSelDate::numberOfSectionsInTableView(UITableView*) { return 2; }

// Three rows for hint, date and alert, then one for clearing; cellForRowAtIndexPath and
// didSelectRowAtIndexPath test for the same layout.
int QuovanCounterSelDate::numberOfRowsInSection(UITableView*, int section) { return section == 0 ? 3 : 1; }

UITableViewCell* QuovanCounterSelDate::cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    if (indexPath.section != 0)
        return tableView->dequeueReusableCellWithIdentifier(QStringLiteral("ClearEndDateCell"));
    if (indexPath.row == 0)
        return tableView->dequeueReusableCellWithIdentifier(QStringLiteral("HdrCell"));
    if (indexPath.row == 1) {
        UITableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(QStringLiteral("EndDateCell"));
        cell->detailTextLabel()->setText(setDate_ && *setDate_
                                             ? DateFormatter(DateStyle::Short, DateStyle::Short).stringFromDate(**setDate_)
                                             : localizedString(QStringLiteral("None")));
        return cell;
    }
    // The static cast holds only while the prototype under this identifier builds a
    // VazSwitchTableCell.
    auto* cell = static_cast<VazSwitchTableCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("AlertAtEndCell")));
    // The switch is set on each request, so a reload shows the flag as it stands; without a flag
    // it shows on.
    cell->valSwitch->setOn(alertOnEndDate_ ? *alertOnEndDate_ : true);
    return cell;
}

void QuovanCounterSelDate::didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    if (tableView)
        tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section != 1)
        return;
    // Clearing leaves the alert flag as it is. The wheel is then moved back to now, which must not
    // count as a user's choice: if it reached datePickerChanged, a date would be stored again at
    // once.
    if (setDate_)
        setDate_->reset();
    datePicker_->setDate(Clock::now(), true);
    table_->reloadData();
}

void QuovanCounterSelDate::datePickerChanged(QObject*)
{
    if (setDate_)
        *setDate_ = datePicker_->date();
    // The reload is what brings the new date into the End Date row.
    table_->reloadData();
}

void QuovanCounterSelDate::alertSwitchAction(QObject* sender)
{
    // The cast gives null for a sender that is not a switch, and the flag then stays unchanged. No
    // reload is needed, since the switch already shows its new state.
    auto* sw = qobject_cast<UISwitch*>(sender);
    if (alertOnEndDate_ && sw)
        *alertOnEndDate_ = sw->isOn();
}

} // namespace quovan
