#pragma once
// The overview of one interface's settings: billing cycle, quota, usage
// adjustment and alert levels, each row opening its editor.
#include "platform/ui/UITableViewController.h"
#include "usage/screens/QuovanIfaEditing.h"

#include <QPointer>

namespace quovan {

class QuovanSetDataVC : public UITableViewController, public QuovanIfaEditing {
    Q_OBJECT
public:
    QuovanSetDataVC();

    void setIfa(QuovanIfaModel* ifa) override { ifa_ = ifa; }
    QuovanIfaModel* ifa() const override { return ifa_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(UIStoryboardSegue& segue, QObject* sender) override;

    UILabel* cycleLabel() const { return cycleLabel_; }
    UILabel* quotaLabel() const { return quotaLabel_; }
    UILabel* adjustLabel() const { return adjustLabel_; }
    UILabel* notifyLabel() const { return notifyLabel_; }

private:
    QuovanIfaModel* ifa_ = nullptr;
    QPointer<UILabel> cycleLabel_, quotaLabel_, adjustLabel_, notifyLabel_;
};

} // namespace quovan
