/*
 * Declares the details screen and the state it keeps between its table, share menu, popover and
 * alert callbacks. The owner calls setResults and setIsDel before the view loads, since neither
 * setter refreshes the table. From then on the table callbacks read results_, while the menu, the
 * popover and the delete alert report back through their delegate methods.
 */
#pragma once
// "Result Details": one stored result in five rows (name and date, rates,
// data and times, addresses and route, places), its share menu and, from the
// places row, the map of the test location. Rows to delete the result only
// when isDel is set.
#include "platform/ui/AnalyticsTrackedViewController.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIRootTable.h"
#include "speedtest/screens/TarvikShareMenuVC.h"
#include "speedtest/screens/TarvikShareResults.h"
#include "toolkit/ui/VazPopoverMenu.h"

#include <QPointer>
#include <QVariantMap>
#include <atomic>

namespace quovan {

class TarvikLibDetailsVC : public AnalyticsTrackedViewController,
                           public UITableViewDataSource,
                           public UITableViewDelegate,
                           public VazPopoverMenuDelegate,
                           public TarvikShareMenuDelegate,
                           public UIAlertViewDelegate {
    Q_OBJECT
public:
    TarvikLibDetailsVC();

    const QVariantMap& results() const { return results_; }
    // Only stores the map; a table already on screen keeps showing the old values until it is
    // reloaded.
    void setResults(const QVariantMap& results) { results_ = results; }
    bool isDel() const { return isDel_; }
    void setIsDel(bool isDel) { isDel_ = isDel; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    void shareResults(QObject* sender);
    void deleteResult(QObject* sender);
    void displayTraceView() {}

    void shareMenuViewDidSelectRowAtIndexPath(TarvikShareMenuVC* menu, const NSIndexPath& indexPath) override;
    void popoverMenuDidDismiss(VazPopoverMenu* menu) override;
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;

    bool biPad() const { return biPad_; }
    UITableView* table() const { return table_; }
    UIBarButtonItemPtr menuButton() const { return menuButton_; }
    VazPopoverMenu* popMenu() const { return popMenu_; }
    std::shared_ptr<TarvikShareMenuVC> shareVC() const { return shareVC_; }
    std::shared_ptr<TarvikShareResults> lastShare() const { return shareResults_; }

private:
    UIViewControllerPtr instantiate(const QString& identifier);

    bool biPad_ = false;
    // Decides between five and seven rows each time the table asks.
    std::atomic<bool> isDel_{false};
    QVariantMap results_;
    // Set from the moment the menu is shown until it is dismissed; keeps the controller behind the
    // popover's view alive.
    std::shared_ptr<TarvikShareMenuVC> shareVC_;
    // A QPointer turns null by itself if the menu is destroyed, so shareResults isn't blocked by a
    // dead one.
    QPointer<VazPopoverMenu> popMenu_;
    UIBarButtonItemPtr menuButton_;
    // Replaced by the next share and not cleared in between.
    std::shared_ptr<TarvikShareResults> shareResults_;
    UIRootTable table_; // last: it unhooks the table first
};

} // namespace quovan
