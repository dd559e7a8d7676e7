#pragma once
// The screen-tracking base of screens: once a screen name is set, each
// appearance sends a screen view through the default tracker.
#include "platform/services/Analytics.h"
#include "platform/ui/UIViewController.h"

namespace quovan {

class AnalyticsTrackedViewController : public UIViewController {
    Q_OBJECT
public:
    QString screenName() const { return screenName_; }
    // Sends a view at once when the screen is on screen, as the platform's client does.
    void setScreenName(const QString& name);
    void viewDidAppear(bool animated) override;

private:
    QString screenName_;
};

} // namespace quovan
