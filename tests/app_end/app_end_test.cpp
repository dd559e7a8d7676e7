// The end of the application with a screen released in its last pass: Qt
// deletes the windows before the application's children, and a controller
// still held for deletion then reached widgets already freed. Each case
// makes and ends an application of its own, so this program has its own entry.
#include "platform/ui/UIKit.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quovan {
namespace {

class Rows : public UITableViewController {
public:
    int numberOfSectionsInTableView(UITableView*) override { return 1; }
    int numberOfRowsInSection(UITableView*, int) override { return 30; }
    UITableViewCell* cellForRowAtIndexPath(UITableView* t, const NSIndexPath& ip) override
    {
        UITableViewCell* cell = t->dequeueReusableCellWithIdentifier(QStringLiteral("Row"));
        if (!cell)
            cell = new UITableViewCell(UITableViewCellStyleValue1, QStringLiteral("Row"));
        cell->textLabel()->setText(QStringLiteral("Row %1").arg(ip.row));
        cell->detailTextLabel()->setText(QStringLiteral("%1 MB").arg(ip.row));
        return cell;
    }
};

int g_argc = 1;
char g_name[] = "test_app_end";
char* g_argv[] = {g_name, nullptr};

} // namespace

TEST(ApplicationEnd, AScreenPoppedInTheLastPassGoesBeforeTheWindows)
{
    // As the program ends: its window goes after the loop, before the application.
    auto app = std::make_unique<QApplication>(g_argc, g_argv);
    auto window = std::make_unique<UIWindow>();
    auto nav = std::make_shared<UINavigationController>(std::make_shared<Rows>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    QCoreApplication::processEvents();
    nav->pushViewController(std::make_shared<Rows>(), false);
    QCoreApplication::processEvents();
    nav->popViewControllerAnimated(false); // released, to go at the next pass, which never comes
    window.reset();
    nav.reset();
    app.reset(); // must not touch freed widgets
}

} // namespace quovan

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
