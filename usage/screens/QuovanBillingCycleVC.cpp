#include "usage/screens/QuovanBillingCycleVC.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIDevice.h"
#include "toolkit/ui/VazStringValue.h"
#include "usage/model/BillingCycle.h"
#include "usage/model/QuovanIfaModel.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/QuovanEntryText.h"
#include "usage/screens/QuovanFirstRunHelp.h"

namespace quovan {
namespace {

bool isPad() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad; }

const QString secondHelpText = QStringLiteral(
    "A convenient way to find this information for many service carriers is to enter *3282# (*DATA#) from your phone "
    "dialer.\n\nBegin by entering the day that your cellular provider begins a billing cycle.");

// Each "%@" in turn takes the next value (values are never read as formats).
QString fillFormat(const QString& format, const QStringList& values)
{
    QString out;
    qsizetype from = 0;
    int next = 0;
    for (qsizetype at = format.indexOf(QLatin1String("%@")); at >= 0; at = format.indexOf(QLatin1String("%@"), from)) {
        out += format.mid(from, at - from);
        out += next < values.size() ? values[next++] : QString();
        from = at + 2;
    }
    return out + format.mid(from);
}

} // namespace

BillingHeaderCell::BillingHeaderCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(0);
    seg_ = new UISegmentedControl({localizedString(QStringLiteral("Month")), localizedString(QStringLiteral("Week")),
                                   localizedString(QStringLiteral("Custom"))});
    contentView()->addSubview(seg_);
    label_ = new UILabel;
    label_->setNumberOfLines(0);
    label_->setFont(UIFont::systemFontOfSize(isPad() ? 17 : 14));
    label_->setTextAlignment(NSTextAlignmentCenter);
    contentView()->addSubview(label_);
}

void BillingHeaderCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const double m = 10;
    seg_->setFrame(CGRect(m, 8, b.width() - 2 * m, 32));
    label_->setFrame(CGRect(m, 44, b.width() - 2 * m, std::max(0.0, b.height() - 48)));
}

CustomCycleCell::CustomCycleCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(0);
    caption_ = new UILabel;
    contentView()->addSubview(caption_);
    field_ = new UITextField;
    field_->setKeyboardType(UIKeyboardTypeNumberPad);
    field_->setTextAlignment(NSTextAlignmentRight);
    contentView()->addSubview(field_);
}

void CustomCycleCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const double fieldW = 90;
    caption_->setFrame(CGRect(15, 0, std::max(0.0, b.width() - fieldW - 35), b.height()));
    field_->setFrame(CGRect(b.width() - fieldW - 15, (b.height() - 31) / 2, fieldW, 31));
}

QuovanBillingCycleVC::QuovanBillingCycleVC() = default;

QuovanBillingCycleVC::~QuovanBillingCycleVC() = default;

QString QuovanBillingCycleVC::stringForDay(int day) { return VazStringValue::stringDaySuffix(day); }

QString QuovanBillingCycleVC::weekdayName(int dayOfWeek)
{
    static const char* names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? localizedString(QString::fromLatin1(names[dayOfWeek - 1])) : QString();
}

void QuovanBillingCycleVC::loadView()
{
    UIViewController::loadView();
    UIView* root = view();
    table_.install(root, this, CGRect(), UITableViewStyleGrouped);
    table_->registerClassForCellReuseIdentifier<BillingHeaderCell>(QStringLiteral("HeaderCell"));
    table_->registerClassForCellReuseIdentifier<UITableViewCell>(QStringLiteral("CycleDayCell"), UITableViewCellStyleValue1);
    table_->registerClassForCellReuseIdentifier<CustomCycleCell>(QStringLiteral("CycleDays"));
    table_->registerClassForCellReuseIdentifier<CustomCycleCell>(QStringLiteral("CurrentDay"));
    dayPicker_ = new UIPickerView;
    dayPicker_->setDataSource(this);
    dayPicker_->setDelegate(this);
    root->addSubview(dayPicker_);
    viewDidLayoutSubviews();
}

void QuovanBillingCycleVC::viewDidLayoutSubviews()
{
    UIViewController::viewDidLayoutSubviews();
    if (!table_)
        return;
    const CGRect b = view()->bounds();
    const double pickerH = 216;
    const double tableH = isPad() ? 300 : 220;
    table_->setFrame(CGRect(0, 0, b.width(), std::min(tableH, b.height())));
    dayPicker_->setFrame(CGRect(0, std::min(tableH, b.height()), b.width(), pickerH));
}

void QuovanBillingCycleVC::viewDidLoad()
{
    UIViewController::viewDidLoad();
    billCycle_ = BillCycleMonthDay;
    hdrCell_ = qobject_cast<BillingHeaderCell*>(table_->dequeueReusableCellWithIdentifier(QStringLiteral("HeaderCell")));
    if (hdrCell_)
        hdrCell_->seg()->addTarget([this](UIControl* c) { changeSelector(c); }, UIControlEventValueChanged);

    const std::optional<int> weekday = ifa_ ? ifa_->weekdayForCycle() : std::nullopt;
    dayOfWeek_ = weekday && *weekday >= 1 && *weekday <= 7 ? *weekday : 1;
    daysForCycle_ = 30;
    dayIntoCycle_ = 1;
    const std::optional<int> days = ifa_ ? ifa_->daysForCycle() : std::nullopt;
    if (days && *days >= 1) {
        // A stored length beyond the editor's range opens at its end.
        daysForCycle_ = std::min(*days, 500);
        const int into = ifa_->billingDayIntoCycle();
        if (into >= 1 && into <= daysForCycle_)
            dayIntoCycle_ = into;
    }
    dayOfMonth_ = 1;
    const std::optional<int> monthDay = ifa_ ? ifa_->monthDayForCycle() : std::nullopt;
    if (monthDay && *monthDay >= 1) {
        dayOfMonth_ = std::min(*monthDay, 31); // a day past the 31st opens as the 31st
        billCycle_ = BillCycleMonthDay;
        dayPicker_->reloadAllComponents();
        dayPicker_->selectRow(dayOfMonth_ - 1, 0, false);
    } else if (days && *days != 0) {
        billCycle_ = BillCycleCustomDays;
        dayPicker_->setHidden(true);
    } else {
        billCycle_ = BillCycleWeekday;
        dayPicker_->reloadAllComponents();
        dayPicker_->selectRow(dayOfWeek_ - 1, 0, false);
    }
    if (hdrCell_) {
        const QSignalBlocker block(hdrCell_->seg());
        hdrCell_->seg()->setSelectedSegmentIndex(billCycle_);
    }
    setHeaderText();
    addSaveButton();
    table_->reloadData();
}

void QuovanBillingCycleVC::setHeaderText()
{
    if (!hdrCell_)
        return;
    const QString ifaWord = ifa_ && ifa_->ifaType() == 2 ? QStringLiteral("WiFi") : QStringLiteral("Cellular");
    const int seg = hdrCell_->seg()->selectedSegmentIndex();
    if (seg == BillCycleCustomDays)
        hdrCell_->instructionLabel()->setText(
            fillFormat(localizedString(QStringLiteral("Select the number of days in your %@ billing cycle")), {ifaWord}));
    else
        hdrCell_->instructionLabel()->setText(
            fillFormat(localizedString(QStringLiteral("Select the day of the %@ to reset your %@ data.")),
                       {seg == BillCycleWeekday ? QStringLiteral("Week") : QStringLiteral("Month"), ifaWord}));
}

void QuovanBillingCycleVC::changeSelector(UIControl* control)
{
    auto* seg = qobject_cast<UISegmentedControl*>(control);
    if (!seg)
        return;
    billCycle_ = std::clamp(seg->selectedSegmentIndex(), 0, 2);
    setHeaderText();
    table_->reloadData();
    dayPicker_->reloadAllComponents();
    if (billCycle_ == BillCycleCustomDays) {
        dayPicker_->setHidden(true);
    } else {
        dayPicker_->selectRow(billCycle_ == BillCycleMonthDay ? dayOfMonth_ - 1 : dayOfWeek_ - 1, 0, false);
        dayPicker_->setHidden(false);
    }
}

int QuovanBillingCycleVC::numberOfRowsInSection(UITableView*, int) { return billCycle_ == BillCycleCustomDays ? 3 : 2; }

double QuovanBillingCycleVC::heightForRowAtIndexPath(UITableView*, const NSIndexPath& indexPath)
{
    if (indexPath.row == 0)
        return isPad() ? 120 : 95;
    return isPad() ? 50 : 45;
}

UIView* QuovanBillingCycleVC::viewForFooterInSection(UITableView*, int) { return new UIView(CGRectZero); }

UITableViewCell* QuovanBillingCycleVC::cellForRowAtIndexPath(UITableView* table, const NSIndexPath& indexPath)
{
    if (indexPath.row == 0)
        return hdrCell_;
    if (billCycle_ != BillCycleCustomDays) {
        UITableViewCell* cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("CycleDayCell"));
        cell->setSelectionStyle(0);
        if (billCycle_ == BillCycleMonthDay) {
            cell->textLabel()->setText(localizedString(QStringLiteral("Billing Cycle Day of Month")));
            cell->detailTextLabel()->setText(stringForDay(dayOfMonth_));
        } else {
            cell->textLabel()->setText(localizedString(QStringLiteral("Billing Cycle Day of Week")));
            cell->detailTextLabel()->setText(weekdayName(dayOfWeek_));
        }
        return cell;
    }
    const bool lengthRow = indexPath.row == 1;
    auto* cell = qobject_cast<CustomCycleCell*>(
        table->dequeueReusableCellWithIdentifier(lengthRow ? QStringLiteral("CycleDays") : QStringLiteral("CurrentDay")));
    if (!cell)
        return nullptr;
    cell->captionLabel()->setText(localizedString(lengthRow ? QStringLiteral("Days in Billing Cycle") : QStringLiteral("Current Day of Cycle")));
    cell->textField()->setDelegate(this);
    cell->textField()->setText(QString::number(lengthRow ? daysForCycle_ : dayIntoCycle_));
    (lengthRow ? daysInCycleField_ : currentDayField_) = cell->textField();
    return cell;
}

int QuovanBillingCycleVC::numberOfRowsInComponent(UIPickerView*, int) { return billCycle_ == BillCycleMonthDay ? 31 : 7; }

QString QuovanBillingCycleVC::titleForRow(UIPickerView*, int row, int)
{
    if (billCycle_ == BillCycleMonthDay)
        return stringForDay(row + 1);
    if (billCycle_ == BillCycleWeekday)
        return weekdayName(row + 1);
    return QString();
}

void QuovanBillingCycleVC::didSelectRow(UIPickerView*, int row, int)
{
    if (billCycle_ == BillCycleMonthDay)
        dayOfMonth_ = std::clamp(row + 1, 1, 31);
    else if (billCycle_ == BillCycleWeekday)
        dayOfWeek_ = std::clamp(row + 1, 1, 7);
    table_->reloadData();
}

void QuovanBillingCycleVC::entryError(const QString& message)
{
    UIAlertView::make(localizedString(QStringLiteral("Entry Error")), message, nullptr, localizedString(QStringLiteral("OK")))->show();
}

bool QuovanBillingCycleVC::textFieldShouldEndEditing(UITextField* field)
{
    if (field && field == daysInCycleField_) {
        const std::optional<int> days = QuovanEntryText::cycleNumber(field->text(), 1, 500);
        if (!days) {
            entryError(localizedString(QStringLiteral("Please Enter a Value from 1 - 500 days")));
            field->setText(QString::number(daysForCycle_));
            return false;
        }
        daysForCycle_ = *days;
        if (daysForCycle_ < dayIntoCycle_) {
            dayIntoCycle_ = daysForCycle_;
            if (currentDayField_)
                currentDayField_->setText(QString::number(dayIntoCycle_));
        }
        return true;
    }
    if (field && field == currentDayField_) {
        const std::optional<int> day = QuovanEntryText::cycleNumber(field->text(), 1, daysForCycle_);
        if (day) {
            dayIntoCycle_ = *day;
            return true;
        }
        entryError(localizedString(QStringLiteral("Please Enter a Value from 1 - %d")).replace(QLatin1String("%d"), QString::number(daysForCycle_)));
        field->setText(QString::number(dayIntoCycle_));
        return false;
    }
    return true;
}

bool QuovanBillingCycleVC::saveCycleforIfa(QuovanIfaModel* model)
{
    if (!model)
        return true;
    switch (billCycle_) {
    case BillCycleCustomDays: {
        if (!textFieldShouldEndEditing(daysInCycleField_) || !textFieldShouldEndEditing(currentDayField_))
            return true;
        const QDateTime first = cycleFirstDay(dayIntoCycle_, Clock::now());
        model->setDaysForCycle(daysForCycle_);
        model->updateCycleDates(first);
        return false;
    }
    case BillCycleWeekday:
        model->setWeekdayForCycle(dayOfWeek_);
        model->updateCycleDates(std::nullopt);
        return false;
    default:
        model->setMonthDayForCycle(dayOfMonth_);
        model->updateCycleDates(std::nullopt);
        return false;
    }
}

bool QuovanBillingCycleVC::saveAction(QObject*)
{
    QuovanUsageModel& usage = QuovanUsageModel::defaultModel();
    if (!isFirstRun_ && ifa_ == &usage.cell()) {
        auto sheet = UIActionSheet::make(localizedString(QStringLiteral("Set WiFi Billing date to same?")),
                                         sharedAs<UIActionSheetDelegate>(), localizedString(QStringLiteral("No")),
                                         localizedString(QStringLiteral("Yes")));
        sheet->showInView(view());
        return true;
    }
    if (saveCycleforIfa(ifa_))
        return false;
    if (isFirstRun_)
        saveCycleforIfa(&usage.wifi());
    else
        popBack();
    usage.setIfaDateSync();
    return true;
}

void QuovanBillingCycleVC::actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex)
{
    QuovanUsageModel& usage = QuovanUsageModel::defaultModel();
    if (saveCycleforIfa(ifa_))
        return;
    if (buttonIndex == sheet->destructiveButtonIndex())
        saveCycleforIfa(&usage.wifi());
    usage.setIfaDateSync();
}

void QuovanBillingCycleVC::displayHelpDialog()
{
    help_->show(this, QStringLiteral("FirstRunInstructions"), localizedString(secondHelpText));
}

void QuovanBillingCycleVC::didRotateFromInterfaceOrientation(int)
{
    if (!help_->isShown())
        return;
    systemLog(QStringLiteral("Rotate Width=%1").arg(view()->bounds().width(), 0, 'f', 6));
    help_->recentre(view());
}

} // namespace quovan
