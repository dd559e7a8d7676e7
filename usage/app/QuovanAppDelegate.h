#pragma once
// The application delegate: builds the object store at launch, puts the
// speed test into tab 1, configures the rating prompt, analytics and crash
// reporter, and passes the lifecycle events on to the usage model.
#include "platform/store/ObjectStore.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIApplicationDelegate.h"

#include <QString>
#include <memory>

namespace quovan {

class QuovanAppDelegate : public UIApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(UIApplication* application, const QVariantMap& options) override;
    void applicationWillResignActive(UIApplication*) override {}
    void applicationDidEnterBackground(UIApplication* application) override;
    void applicationWillEnterForeground(UIApplication*) override {}
    void applicationDidBecomeActive(UIApplication* application) override;
    void applicationWillTerminate(UIApplication* application) override;
    void didReceiveLocalNotification(UIApplication* application, const LocalNotification& notification) override;
    void performFetchWithCompletionHandler(UIApplication* application,
                                           std::function<void(UIBackgroundFetchResult)> completionHandler) override;

    // Saves the store when it has changes; a failed save stops the process
    // (logged as "Unresolved error ..."). False when the save failed and the
    // failure handler let the process go on.
    bool saveContext();

    // The object store, opened on the first request (a store that cannot be
    // opened stops the process); kept for the life of the process.
    std::shared_ptr<ManagedObjectContext> managedObjectContext();
    const ManagedObjectModel& managedObjectModel() const;
    QString applicationDocumentsDirectory() const;

    // The storyboard whose initial controller becomes tab 1.
    static QString speedTestStoryboardName(int idiom);

private:
    void installSpeedTestTab();
    void configureServices();

    std::shared_ptr<ManagedObjectContext> context_;
};

} // namespace quovan
