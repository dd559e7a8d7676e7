/*
 * Shows a grouped table of three sections: links that open by segue, actions run from the
 * selection handler, and one tall cell with name and version. The row tables drive both ends:
 * viewDidLoad registers a cell prototype under each identifier, and cellForRowAtIndexPath later
 * dequeues by the same identifier, so registration has to come first. Both mail actions meet in
 * sendMail, which picks the composer or a mailto link. The composer, the browser and this screen
 * itself all close through a modal dismissal.
 */
#include "usage/screens/QuovanAboutVC.h"

#include "platform/foundation/TextFormat.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/RatingPrompt.h"
#include "platform/services/MailtoLink.h"
#include "platform/services/Resources.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "toolkit/ui/VazWebView.h"
#include "usage/screens/DisplaySettings.h"
#include "usage/screens/QuovanEmailVC.h"

namespace quovan {

namespace {

// The identifier is both the cell's reuse identifier and, for links, the name of the segue to run.
// The text is the key looked up for the translated label.
struct Row {
    const char* identifier;
    const char* text;
};
// The loop in viewDidLoad and numberOfRowsInSection both count on three entries in each table, so
// a row added or removed here needs those numbers changed too.
const Row kLinkRows[] = {{"Using", "How to Use"}, {"Settings", "Settings"}, {"SpeedServer", "Speed Test Server"}};
// The order matters: didSelectRowAtIndexPath tells the actions apart by row number, 0 for rating,
// 1 for the friend mail and the last for support.
const Row kActionRows[] = {{"Rate", "Rate Quovan Pro"}, {"Friend", "Tell a Friend"}, {"Support", "Contact Support"}};

// The values are the table's own section indexes, so they must stay consecutive from 0 and agree
// with the count from numberOfSectionsInTableView.
enum Section : int { SectionLinks = 0, SectionActions = 1, SectionAbout = 2 };

} // namespace

QuovanAboutVC::QuovanAboutVC() : UITableViewController(UITableViewStyleGrouped)
{
    setTitle(localizedString(QStringLiteral("About")));
}

QString QuovanAboutVC::bundleVersion()
{
    const QVariant version = Resources::propertyListResource(QStringLiteral("Info"), QStringLiteral("plist"))
                                 .value_or(QVariant())
                                 .toMap()
                                 .value(QStringLiteral("CFBundleVersion"));
    // A missing plist, a missing key, an empty string or a value of another type, such as a
    // number, all end at the fallback below.
    if (version.typeId() == QMetaType::QString && !version.toString().isEmpty())
        return version.toString();
    return Resources::applicationVersion();
}

void QuovanAboutVC::viewDidLoad()
{
    UITableViewController::viewDidLoad();
    auto cancelButton = UIBarButtonItem::withSystemItem(UIBarButtonSystemItemCancel);
    cancelButton->setTarget(this, &QuovanAboutVC::cancel);
    navigationItem()->setLeftBarButtonItem(cancelButton);

    UITableView* table = tableView();
    // The prototypes of the rows: the links open their screens by segue.
    for (const Row* rows : {kLinkRows, kActionRows}) {
        // Both tables have the same type, so the array's address is what tells links from actions.
        const bool links = rows == kLinkRows;
        for (int i = 0; i < 3; ++i) {
            const QString id = QString::fromLatin1(rows[i].identifier);
            const QString text = localizedString(QString::fromUtf8(rows[i].text));
            // The values are captured by copy because the table keeps the factory and may run it
            // after this loop's locals are gone.
            table->registerCellPrototype(id, [id, text, links] {
                auto* cell = new UITableViewCell(UITableViewCellStyleDefault, id);
                cell->textLabel()->setText(text);
                if (links) {
                    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
                    // Selecting a link runs the segue of this name, which is why the selection
                    // handler has no branch for the links section.
                    cell->setSelectionSegueIdentifier(id);
                }
                return cell;
            });
        }
    }
    table->registerCellPrototype(QStringLiteral("About"), [] { return new QuovanAboutCell(UITableViewCellStyleDefault, QStringLiteral("About")); });

    // This one cell is fetched once and kept, since its texts are set here and not in
    // cellForRowAtIndexPath, which just hands it back. It can be fetched only after the
    // registration above.
    aboutCell_ = static_cast<QuovanAboutCell*>(table->dequeueReusableCellWithIdentifier(QStringLiteral("About")));
    aboutCell_->versionLbl->setText(fillFormat(localizedString(QStringLiteral("Version %@")), {bundleVersion()}).value_or(QString()));
    aboutCell_->appNameLbl->setText(QStringLiteral("Quovan Pro"));
}

int QuovanAboutVC::supportedInterfaceOrientations() { return orientationsForDeviceIdiom(); }

int QuovanAboutVC::numberOfSectionsInTableView(UITableView*) { return 3; }

int QuovanAboutVC::numberOfRowsInSection(UITableView*, int section) { return section == SectionAbout ? 1 : 3; }

UITableViewCell* QuovanAboutVC::cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    if (indexPath.section == SectionAbout)
        return aboutCell_;
    const Row* rows = indexPath.section == SectionLinks ? kLinkRows : kActionRows;
    return tableView->dequeueReusableCellWithIdentifier(QString::fromLatin1(rows[indexPath.row].identifier));
}

double QuovanAboutVC::heightForRowAtIndexPath(UITableView*, const NSIndexPath& indexPath)
{
    // The tall row gives the two stacked labels of the about cell their room.
    return indexPath.section == SectionAbout ? 130 : 45;
}

void QuovanAboutVC::didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath)
{
    // Deselecting first keeps the row from staying highlighted behind whatever the action
    // presents.
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == SectionActions) {
        if (indexPath.row == 0)
            RatingPrompt::shared().rateApp();
        else if (indexPath.row == 1)
            mailAFriend(tableView);
        else
            mailSupport(tableView);
    } else if (indexPath.section == SectionAbout) {
        showURL(UserDefaults::standard().stringForKey(makerPageSettingKey()).value_or(QString()));
    }
}

void QuovanAboutVC::cancel(UIBarButtonItem*) { dismissViewControllerAnimated(true); }

// Tries the composer first and falls back to a mailto link when make() gives none. The early
// return keeps the two ways exclusive, so one request never opens both.
void QuovanAboutVC::sendMail(const QStringList& to, const QString& subject, const QString& body, bool isHTML)
{
    if (auto composer = MFMailComposeViewController::make()) {
        // shared_from_this needs this controller to be owned by a shared_ptr already; called on
        // one that is not, it throws.
        composer->setMailComposeDelegate(
            std::make_shared<WeakMailComposeDelegate<QuovanAboutVC>>(std::static_pointer_cast<QuovanAboutVC>(shared_from_this())));
        composer->setToRecipients(to);
        composer->setSubject(subject);
        composer->setMessageBody(body, isHTML);
        presentViewController(composer, true);
        return;
    }
    // A mailto body is plain text, so an HTML body is reduced to its text before it goes into the
    // link.
    const QString plain = isHTML ? QuovanEmailVC::plainText(body) : body;
    UIApplication::sharedApplication()->openURL(mailtoLink(to, subject, plain));
}

void QuovanAboutVC::mailAFriend(QObject*)
{
    // If the page cannot be read the mail still opens, with an empty body. The recipient list is
    // empty because the user picks the friend.
    const QString body =
        Resources::stringWithContentsOfResource(QStringLiteral("QuovanTellAFriend"), QStringLiteral("html")).value_or(QString());
    sendMail({}, localizedString(QStringLiteral("Manage Data Usage App")), body, true);
}

void QuovanAboutVC::mailSupport(QObject*)
{
    const QString address = UserDefaults::standard().stringForKey(supportAddressSettingKey()).value_or(QString());
    const QString body = fillFormat(localizedString(QStringLiteral("Quovan Pro App (Version %@) on Device: %@")),
                                    {bundleVersion(), UIDevice::currentDevice()->model()})
                             .value_or(QString());
    // With no support address configured the list is left empty, not filled with one empty
    // recipient, and the user can still enter an address.
    sendMail(address.isEmpty() ? QStringList() : QStringList{address}, localizedString(QStringLiteral("Support Request")),
             body, false);
}

void QuovanAboutVC::showURL(const QString& address)
{
    // Trimming drops stray blanks around a configured address, which would otherwise become part
    // of the URL.
    auto browser = VazWebView::initWithURL(QUrl(address.trimmed()));
    browser->setScalesPageToFit(true);
    browser->setModalTransitionStyle(UIModalTransitionStyleFlipHorizontal);
    presentViewController(browser, true);
}

void QuovanAboutVC::mailComposeControllerDidFinishWithResult(MFMailComposeViewController*, int, const QString&)
{
    dismissViewControllerAnimated(true);
}

} // namespace quovan
