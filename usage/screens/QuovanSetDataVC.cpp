#include "usage/screens/QuovanSetDataVC.h"

#include "platform/services/Strings.h"
#include "platform/ui/UIStoryboardSegue.h"
#include "toolkit/ui/VazStringValue.h"
#include "usage/model/InterfaceType.h"
#include "usage/model/QuovanIfaModel.h"
#include "usage/screens/AlertLevelsText.h"
#include "usage/screens/DisplaySettings.h"

namespace quovan {

namespace {

UITableViewCell* editorCell(const QString& text, const QString& segue, QPointer<UILabel>* value)
{
    auto* cell = new UITableViewCell(UITableViewCellStyleValue1);
    cell->textLabel()->setText(localizedString(text));
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    cell->setSelectionSegueIdentifier(segue);
    *value = cell->detailTextLabel();
    return cell;
}

} // namespace

QuovanSetDataVC::QuovanSetDataVC() : UITableViewController(UITableViewStyleGrouped) {}

void QuovanSetDataVC::viewDidLoad()
{
    UITableViewController::viewDidLoad();
    const int type = ifa_ ? ifa_->ifaType() : 0;
    if (type == InterfaceWifi)
        setTitle(localizedString(QStringLiteral("WiFi Settings")));
    else if (type == InterfaceCellular)
        setTitle(localizedString(QStringLiteral("Cellular Settings")));
    setStaticSections({{QString(),
                        QString(),
                        {editorCell(QStringLiteral("Billing Cycle"), QStringLiteral("Billing Cycle"), &cycleLabel_),
                         editorCell(QStringLiteral("Quota"), QStringLiteral("Adjust Quota"), &quotaLabel_),
                         editorCell(QStringLiteral("Usage Adjustment"), QStringLiteral("Adjust Usage"), &adjustLabel_),
                         editorCell(QStringLiteral("Alerts"), QStringLiteral("Notifications"), &notifyLabel_)}}});
}

void QuovanSetDataVC::viewWillAppear(bool animated)
{
    UITableViewController::viewWillAppear(animated);
    if (!ifa_)
        return;
    // Filled on every appearance, so that an editor's change shows on return.
    const VazStringValue units = VazStringValue::initWithUnits(storedDisplayUnits());
    cycleLabel_->setText(localizedString(QStringLiteral("%1 of %2 days"))
                             .arg(VazStringValue::stringDaySuffix(ifa_->billingDayIntoCycle()))
                             .arg(ifa_->billingNumberOfDaysInCycle()));
    const std::optional<ByteCount> quota = ifa_->quotaForCycle();
    quotaLabel_->setText(quota && *quota != 0 ? units.stringIntValueWithUnits(*quota)
                                              : localizedString(QStringLiteral("Unlimited")));
    const std::optional<ByteCount> adjustment = ifa_->adjustmentForCycle();
    adjustLabel_->setText(adjustment ? units.stringValueWithUnits(*adjustment) : localizedString(QStringLiteral("None")));
    notifyLabel_->setText(alertLevelsText(*ifa_));
}

void QuovanSetDataVC::prepareForSegue(UIStoryboardSegue& segue, QObject*)
{
    const QString& id = segue.identifier();
    if (id != QStringLiteral("Billing Cycle") && id != QStringLiteral("Adjust Quota") && id != QStringLiteral("Adjust Usage")
        && id != QStringLiteral("Notifications"))
        return;
    if (auto editor = std::dynamic_pointer_cast<QuovanIfaEditing>(segue.destinationViewController()))
        editor->setIfa(ifa_);
}

} // namespace quovan
