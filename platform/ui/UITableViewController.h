#pragma once
// A screen whose view is a table, and which is the table's data source and
// delegate. Static tables: give the sections (their cells made and held by
// the controller) and the default answers come from them; subclasses that
// override a data-source method call this one for the static part.
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

namespace quovan {

struct UIStaticTableSection {
    QString headerTitle;
    QString footerTitle;
    std::vector<UITableViewCell*> cells;
};

class UITableViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
    Q_OBJECT
public:
    explicit UITableViewController(int style = UITableViewStylePlain) : style_(style) {}
    UITableView* tableView();
    void loadView() override;

    void setStaticSections(std::vector<UIStaticTableSection> sections);
    const std::vector<UIStaticTableSection>& staticSections() const { return static_; }

    int numberOfSectionsInTableView(UITableView* tableView) override;
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    QString titleForHeaderInSection(UITableView* tableView, int section) override;
    QString titleForFooterInSection(UITableView* tableView, int section) override;

private:
    int style_;
    std::vector<UIStaticTableSection> static_;
};

} // namespace quovan
