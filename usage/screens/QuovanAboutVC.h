#pragma once
// The About screen: the how-to pages, the settings and the speed-test server
// choice; rating the program, recommending it and writing to support by mail;
// the program's name and version, which opens the maker's page in the
// in-app browser.
#include "platform/ui/MFMailComposeViewController.h"
#include "platform/ui/UITableViewController.h"
#include "usage/screens/QuovanAboutCell.h"

#include <QPointer>

namespace quovan {

class QuovanAboutVC : public UITableViewController, public MFMailComposeViewControllerDelegate {
    Q_OBJECT
public:
    QuovanAboutVC();

    // Settings of the deployment: where support mail goes, the maker's page.
    static QString supportAddressSettingKey() { return QStringLiteral("Support Email Address"); }
    static QString makerPageSettingKey() { return QStringLiteral("Maker Page Address"); }
    // "CFBundleVersion" of the bundle's Info.plist (the shown version when absent).
    static QString bundleVersion();

    void viewDidLoad() override;
    int supportedInterfaceOrientations() override;

    int numberOfSectionsInTableView(UITableView* tableView) override;
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    void cancel(UIBarButtonItem* sender = nullptr);
    void mailAFriend(QObject* sender = nullptr);
    void mailSupport(QObject* sender = nullptr);
    void showURL(const QString& address);
    void mailComposeControllerDidFinishWithResult(MFMailComposeViewController* controller, int result,
                                                  const QString& error) override;

    QuovanAboutCell* aboutCell() const { return aboutCell_; }

private:
    // Our composer when mail can be sent from here, else the user's mail
    // program through a mailto: address (nothing when there is none).
    void sendMail(const QStringList& to, const QString& subject, const QString& body, bool isHTML);

    QPointer<QuovanAboutCell> aboutCell_;
};

} // namespace quovan
