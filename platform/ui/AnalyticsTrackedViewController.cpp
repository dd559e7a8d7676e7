#include "platform/ui/AnalyticsTrackedViewController.h"

namespace quovan {
namespace {
void sendView(const QString& name)
{
    if (auto tracker = Analytics::sharedInstance().defaultTracker(); tracker && !name.isEmpty()) {
        tracker->setScreenName(name);
        tracker->sendView();
    }
}
} // namespace

void AnalyticsTrackedViewController::setScreenName(const QString& name)
{
    screenName_ = name;
    if (appearance() == Appearance::Appeared)
        sendView(name);
}

void AnalyticsTrackedViewController::viewDidAppear(bool) { sendView(screenName_); }

} // namespace quovan
