#include "tests/usage_editors/EditorStage.h"
#include "platform/foundation/UserDefaults.h"
#include "usage/model/QuovanStore.h"
#include <QLineEdit>
#include <gtest/gtest.h>

namespace quovan {

EditorStage::EditorStage(const QVariantMap& cellSettings, int idiom)
{
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(idiom);
    UserDefaults::standard().setBool(true, QStringLiteral("First Run"));
    if (!cellSettings.isEmpty())
        UserDefaults::standard().setObject(cellSettings, QStringLiteral("BillCycle Cell Data"));
    registerSummaryStoryboard();
    nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({nav, std::make_shared<UIViewController>()});
    window = std::make_unique<UIWindow>();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    settle();
}

EditorStage::~EditorStage()
{
    dismissShownAlertsAndSheets();
    window.reset();
    nav.reset();
    tabs.reset();
    settle();
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(UIUserInterfaceIdiomPhone);
}

void EditorStage::sample(ByteCount cellIn, ByteCount cellOut)
{
    bench.setCounts(cellIn, cellOut, 0, 0);
    model().update();
}

std::shared_ptr<UIStoryboard> EditorStage::storyboard() { return UIStoryboard::storyboardWithName(summaryStoryboardName()); }

void EditorStage::retype(UITextField* field, const QString& text, How how)
{
    ASSERT_NE(field, nullptr);
    retypeText(field->lineEdit(), text, how == How::Pasted);
}

void EditorStage::tapSave(UIViewController* screen)
{
    auto save = screen->navigationItem()->rightBarButtonItem();
    ASSERT_NE(save, nullptr);
    ASSERT_EQ(save->title(), QStringLiteral("Save"));
    save->trigger(screen);
    settle();
}

QVariant EditorStage::cellularRow(const char* attribute)
{
    FetchRequest request;
    request.entity = QStringLiteral("Cellular");
    auto rows = QuovanStore::context()->executeFetchRequest(request);
    if (!rows || rows->empty())
        return QVariant();
    return rows->front()->valueForKey(QString::fromLatin1(attribute));
}

} // namespace quovan
