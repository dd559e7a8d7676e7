#pragma once
// "ShareMenu": the share choices shown inside the popover menu. Each button
// reports its index path (section, row) to the delegate; the callers turn
// every choice but close (section 2) into a sharing operation.
#include "platform/ui/AnalyticsTrackedViewController.h"
#include "platform/ui/UIButton.h"

#include <QPointer>
#include <memory>
#include <vector>

namespace quovan {

class TarvikShareMenuVC;

class TarvikShareMenuDelegate {
public:
    virtual ~TarvikShareMenuDelegate() = default;
    virtual void shareMenuViewDidSelectRowAtIndexPath(TarvikShareMenuVC* menu, const NSIndexPath& indexPath) = 0;
};

class TarvikShareMenuVC : public AnalyticsTrackedViewController {
    Q_OBJECT
public:
    TarvikShareMenuVC();

    std::shared_ptr<TarvikShareMenuDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<TarvikShareMenuDelegate> delegate) { delegate_ = std::move(delegate); }

    void loadView() override;
    void viewDidLoad() override;

    void shareEmail(QObject* sender);
    void shareFacebook(QObject* sender);
    void shareTwitter(QObject* sender);
    void shareMessage(QObject* sender);
    void copyLink(QObject* sender);
    void close(QObject* sender);

    // The menu's buttons, top to bottom: e-mail, Facebook, Twitter, SMS, copy link, close.
    std::vector<UIButton*> buttons() const;
    // The content size the popover menu gives the menu.
    static CGSize preferredContentSize();

private:
    void choose(int section, int row);
    std::shared_ptr<TarvikShareMenuDelegate> delegate_;
    std::vector<QPointer<UIButton>> buttons_;
};

} // namespace quovan
