#include "tests/result_details/ResultScreens.h"

#include "tests/support/ScreenTest.h"

#include <QCoreApplication>
#include <QProcess>

namespace quovan {

ScreenOnWindow::ScreenOnWindow(UIViewControllerPtr screen, int idiom)
{
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(idiom);
    nav = std::make_shared<UINavigationController>(std::move(screen));
    window = std::make_unique<UIWindow>();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    settle();
}

ScreenOnWindow::~ScreenOnWindow()
{
    window.reset();
    nav.reset();
    settle();
}

int runPython(const QString& script, const QStringList& args, QString* output)
{
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + args);
    if (!python.waitForStarted(10000))
        return -1;
    python.waitForFinished(30000);
    *output = QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
    return python.exitStatus() == QProcess::NormalExit ? python.exitCode() : -2;
}

} // namespace quovan
