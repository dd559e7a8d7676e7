#pragma once
// "ChooseServer": the automatic choice or one test site of the site list,
// nearest first when a location fix is known; the choice is stored through
// the server locator at once.
#include "platform/ui/UIRootTable.h"
#include "platform/ui/UIViewController.h"

#include <QVariantList>
#include <optional>

namespace quovan {

class TarvikChooseSrvr : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
    Q_OBJECT
public:
    TarvikChooseSrvr();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    UITableView* table() const { return table_; }
    const QVariantList& servers() const { return servers_; }
    bool isMetric() const { return isMetric_; }
    const std::optional<QString>& selSite() const { return selSite_; }

    // The distance text of a site entry and the unit's name ("?" without a fix).
    static QString distanceText(const QVariantMap& entry, bool metric);
    static QString unitsText(bool metric);

private:
    QVariantList servers_;
    bool isMetric_ = true;
    std::optional<QString> selSite_;
    UIRootTable table_; // last: it unhooks the table first
};

} // namespace quovan
