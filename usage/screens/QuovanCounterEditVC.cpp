/*
 * Builds the form for one data counter from static cells, fills it from the shared usage model and
 * writes it back on Save. The name field, the switch, endDate_ and alertOnEndDate_ are drafts,
 * read from the model once in viewDidLoad. The usage figures are read again by showTableValues,
 * which runs on appearing and after a reset. The end-date picker changes two of the drafts through
 * pointers handed over in prepareForSegue, so the return through viewWillAppear is what puts a new
 * date on screen. The reset and delete callbacks act on the model directly, without waiting for
 * Save.
 */
#include "usage/screens/QuovanCounterEditVC.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboardSegue.h"
#include "toolkit/ui/VazCellLayout.h"
#include "toolkit/ui/VazStringValue.h"
#include "usage/screens/ConfirmActionCell.h"
#include "usage/screens/DisplaySettings.h"
#include "usage/screens/QuovanCounterSelDate.h"

namespace quovan {

namespace {

QuovanUsageModel& model() { return QuovanUsageModel::defaultModel(); }

// The counter's usage: when it started, and the bytes in all, received and sent.
class CounterUsageCell : public UITableViewCell {
public:
    // Captions and values are pushed in step, so index i means the same row in both vectors. The
    // caption order also fixes what value(0) to value(3) return, and viewDidLoad relies on it.
    CounterUsageCell()
    {
        setSelectionStyle(UITableViewCellSelectionStyleNone);
        UIView* content = contentView();
        for (const char* caption : {"Started", "Total", "Received", "Sent"}) {
            UILabel* c = addCellLabel(content, 15, UIColor::darkGrayColor());
            c->setText(localizedString(QString::fromUtf8(caption)));
            captions_.push_back(c);
            values_.push_back(addCellLabel(content, 15, UIColor::blackColor(), NSTextAlignmentRight));
        }
    }
    // There is no range check: i must be 0 to 3.
    UILabel* value(int i) const { return values_[size_t(i)]; }
    void layoutSubviews() override
    {
        UITableViewCell::layoutSubviews();
        std::vector<std::pair<UIView*, UIView*>> rows;
        for (size_t i = 0; i < values_.size(); ++i)
            rows.emplace_back(captions_[i], values_[i]);
        layoutCellRows(contentView(), rows, 0.3);
    }

private:
    std::vector<UILabel*> captions_, values_;
};

// The counter's icon and name field.
class CounterNameCell : public UITableViewCell {
public:
    CounterNameCell()
    {
        setSelectionStyle(UITableViewCellSelectionStyleNone);
        icon = new UIImageView(CGRect(0, 0, 32, 32));
        contentView()->addSubview(icon);
        field = new UITextField;
        contentView()->addSubview(field);
    }
    void layoutSubviews() override
    {
        UITableViewCell::layoutSubviews();
        const CGRect b = contentView()->bounds();
        icon->setFrame(CGRect(15, (b.height() - 32) / 2, 32, 32));
        // The field starts at 57, which is the icon's left edge 15, its width 32 and a gap of 10,
        // and it keeps 15 free on the right. A content width of 320 gives a field of 248; below 72
        // the width is held at 0 instead of turning negative.
        field->setFrame(CGRect(57, (b.height() - 32) / 2, std::max(0.0, b.width() - 57 - 15), 32));
    }
    UIImageView* icon;
    UITextField* field;
};

} // namespace

QuovanCounterEditVC::QuovanCounterEditVC() : UITableViewController(UITableViewStyleGrouped)
{
    setTitle(localizedString(QStringLiteral("Data Counter")));
}

// The drafts are loaded here and not in viewWillAppear, because that also runs on the way back
// from the picker and would overwrite unsaved edits.
void QuovanCounterEditVC::viewDidLoad()
{
    UITableViewController::viewDidLoad();
    if (navigationController())
        navigationController()->setNavigationBarHidden(false, false);

    auto* nameCell = new CounterNameCell;
    iconView_ = nameCell->icon;
    nameField_ = nameCell->field;
    nameField_->setPlaceholder(localizedString(QStringLiteral("Counter Name")));
    nameField_->setDelegate(this);

    auto* runningCell = new UITableViewCell;
    runningCell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    runningCell->textLabel()->setText(localizedString(QStringLiteral("Counting")));
    enabledSwitch_ = new UISwitch;
    runningCell->setAccessoryView(enabledSwitch_);

    auto* endCell = new UITableViewCell(UITableViewCellStyleValue1);
    endCell->textLabel()->setText(localizedString(QStringLiteral("End Date")));
    endCell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    // prepareForSegue compares against this same identifier. If the two differ, the picker gets no
    // pointers and its choices are lost.
    endCell->setSelectionSegueIdentifier(QStringLiteral("EndDate"));
    endDateLabel_ = endCell->detailTextLabel();

    auto* usage = new CounterUsageCell;
    // The indexes follow the caption order in CounterUsageCell: started, total, received, sent.
    startDateLabel_ = usage->value(0);
    totalLabel_ = usage->value(1);
    inLabel_ = usage->value(2);
    outLabel_ = usage->value(3);

    // Only the model's counter is reset and the figures redrawn; the drafts of name, switch and
    // end date stay as they are.
    auto* reset = new ConfirmActionCell(QStringLiteral("Reset Counter"), QString(), [this] {
        model().counters().resetCounter();
        showTableValues();
    });
    auto* remove = new ConfirmActionCell(QStringLiteral("Delete Counter"), QString(), [this] {
        QuovanCounterModel& counters = model().counters();
        // A deleted counter's end alert must not fire later.
        counters.setAlertOnEndDate(false);
        counters.deleteCounter();
        // Saving comes after both changes, so that it covers the alert as well as the deletion.
        counters.saveData();
        if (navigationController())
            navigationController()->popViewControllerAnimated(true);
    });
    // heightForRowAtIndexPath finds the usage cell by its place, section 1 and row 0, so moving it
    // here means changing the test there.
    setStaticSections({{QString(), QString(), {nameCell, runningCell, endCell}},
                       {localizedString(QStringLiteral("Usage")), QString(), {usage, reset}},
                       {QString(), QString(), {remove}}});

    navigationItem()->setRightBarButtonItem(UIBarButtonItem::withTitle(
        localizedString(QStringLiteral("Save")), UIBarButtonItemStyleDone, [this](UIBarButtonItem* sender) { saveAction(sender); }));

    QuovanCounterModel& counters = model().counters();
    endDate_ = counters.getEndDate();
    // Only the presence of a stored alert matters to the draft; its value is not used.
    alertOnEndDate_ = counters.getAlertOnEndDate().has_value();
    nameField_->setText(counters.getName().value_or(QString()));
    // The switch shows counting while the model holds disabled, so the value is inverted here and
    // inverted back in saveAction.
    enabledSwitch_->setOn(!counters.getDisabled());
}

void QuovanCounterEditVC::viewWillAppear(bool animated)
{
    UITableViewController::viewWillAppear(animated);
    showTableValues();
}

int QuovanCounterEditVC::supportedInterfaceOrientations() { return orientationsForDeviceIdiom(); }

// Refreshes what the model supplies and leaves the name field and switch alone, so a refresh in
// the middle of editing loses nothing. It also registers the editor as the active view again,
// which is needed after the picker has cleared that registration.
void QuovanCounterEditVC::showTableValues()
{
    QuovanUsageModel& m = model();
    m.setActiveView(sharedAs<QuovanActiveView>());
    // The update has to come before the counter is read below, or the labels would show the
    // earlier figures.
    m.update();
    const QuovanCounterModel& counters = m.counters();
    const VazStringValue units = VazStringValue::initWithUnits(storedDisplayUnits());
    const DateFormatter dates(DateStyle::Short, DateStyle::Short);
    const QString none = localizedString(QStringLiteral("None"));
    // A counter without an interface type counts as 0 and so gets the cell tower icon.
    iconView_->setImage(UIImage::imageNamed(counters.getInterfaceType().value_or(0) == 2 ? QStringLiteral("WifiIconBlue32.png")
                                                                                        : QStringLiteral("CellTowerIconGreen32.png")));
    const std::optional<QDateTime> start = counters.getStartDate();
    startDateLabel_->setText(start ? dates.stringFromDate(*start) : none);
    totalLabel_->setText(units.stringValueWithUnits(counters.usedTotal()));
    inLabel_->setText(units.stringValueWithUnits(counters.usedIn()));
    outLabel_->setText(units.stringValueWithUnits(counters.usedOut()));
    // The editor's own end date: one picked but not saved yet shows too.
    endDateLabel_->setText(endDate_ ? dates.stringFromDate(*endDate_) : none);
}

double QuovanCounterEditVC::heightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    // The usage row is 4 * 28 + 8 = 120 high; the base class decides the other rows.
    if (indexPath.section == 1 && indexPath.row == 0)
        return 4 * 28 + 8; // the usage: four lines
    return UITableViewController::heightForRowAtIndexPath(tableView, indexPath);
}

void QuovanCounterEditVC::didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    if (tableView)
        tableView->deselectRowAtIndexPath(indexPath, true);
    // The cast picks out the reset and delete rows; for other rows it gives null and nothing more
    // happens here. The callbacks capture a bare this, and ask is handed a shared pointer to the
    // controller as well.
    if (auto* confirm = dynamic_cast<ConfirmActionCell*>(cellForRowAtIndexPath(tableView, indexPath)))
        confirm->ask(view(), shared_from_this());
}

void QuovanCounterEditVC::prepareForSegue(UIStoryboardSegue& segue, QObject*)
{
    if (segue.identifier() != QStringLiteral("EndDate"))
        return;
    if (auto picker = segue.destinationAs<QuovanCounterSelDate>()) {
        // The picker writes straight into these members and sends no result back, so the editor
        // must stay alive as long as the picker uses them.
        picker->setSetDate(&endDate_);
        picker->setAlertOnEndDate(&alertOnEndDate_);
    }
}

void QuovanCounterEditVC::saveAction(QObject*)
{
    QuovanCounterModel& counters = model().counters();
    // A name is one line (it heads a row and an alert): pasted line breaks become spaces.
    QString name = nameField_->text();
    // The pair has to go before the single characters: "a\r\nb" becomes "a b", whereas replacing
    // \r and \n one by one would leave two spaces.
    name.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar brk : {QChar(u'\n'), QChar(u'\r'), QChar(0x2028), QChar(0x2029), QChar(0x0085)})
        name.replace(brk, QLatin1Char(' '));
    counters.setName(name);
    counters.setEndDate(endDate_);
    counters.setDisabled(!enabledSwitch_->isOn(), alertOnEndDate_);
    // With the alert off, a pending one must not fire (and its handle goes).
    if (!alertOnEndDate_)
        counters.setAlertOnEndDate(false);
    // Saved once, after the setters have run, so that name, end date, state and alert go together.
    counters.saveData();
    if (navigationController())
        navigationController()->popViewControllerAnimated(true);
}

// Return only puts the keyboard away; the text is read when saveAction runs.
bool QuovanCounterEditVC::textFieldShouldReturn(UITextField* field)
{
    if (field)
        field->resignFirstResponder();
    return true;
}

} // namespace quovan
