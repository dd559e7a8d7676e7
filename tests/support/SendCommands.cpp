#include "tests/support/SendCommands.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/MailComposer.h"
#include "platform/ui/ComposerViewController.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIBarButtonItemView.h"
#include "tests/support/ScreenTest.h"
#include <QFile>

namespace quovan {
namespace {

QStringList commandKeys()
{
    return {MailComposer::mailCommandSettingKey(), MailComposer::messageCommandSettingKey(),
            MailComposer::socialCommandSettingKey(QStringLiteral("facebook")),
            MailComposer::socialCommandSettingKey(QStringLiteral("twitter"))};
}

} // namespace

SendCommands::SendCommands()
{
    refusing_ = script("refusing", "cat >/dev/null\necho 'refused: no recipient' >&2\necho 'second line' >&2\nexit 1\n");
    killed_ = script("killed", "cat >/dev/null\nkill -KILL $$\n");
    silent_ = script("silent", "cat >/dev/null\nexit 3\n");
}

SendCommands::~SendCommands()
{
    for (const QString& key : commandKeys())
        UserDefaults::standard().removeObjectForKey(key);
}

QString SendCommands::script(const char* name, const char* body)
{
    const QString path = dir_.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QByteArray("#!/bin/sh\n") + body);
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return path;
}

QString SendCommands::refusing() const { return refusing_; }
QString SendCommands::killed() const { return killed_; }
QString SendCommands::silent() const { return silent_; }
QString SendCommands::missing() const { return dir_.filePath(QStringLiteral("no-such-program")); }
QString SendCommands::recording() const { return QStringLiteral("tee ") + sentFile(); }
QString SendCommands::sentFile() const { return dir_.filePath(QStringLiteral("sent")); }

QByteArray SendCommands::sent() const
{
    QFile f(sentFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void SendCommands::setAll(const QString& commandLine)
{
    for (const QString& key : commandKeys())
        UserDefaults::standard().setObject(commandLine, key);
}

std::shared_ptr<UIAlertView> SendCommands::waitForAlert()
{
    waitUntil([] { return !UIAlertView::visibleAlertViews().empty(); });
    auto alerts = UIAlertView::visibleAlertViews();
    return alerts.size() == 1 ? alerts[0] : nullptr;
}

::testing::AssertionResult SendCommands::sendAndAnswerNotSent(ComposerViewController* composer, const QString& message)
{
    UIBarButtonItemView* send = composer->bar()->buttonWithText(QStringLiteral("Send"));
    if (!send)
        return ::testing::AssertionFailure() << "no Send button";
    tapView(send);
    std::shared_ptr<UIAlertView> alert = waitForAlert();
    if (!alert)
        return ::testing::AssertionFailure() << "no alert";
    const QString title = alert->title(), said = alert->message();
    alert->userTappedButtonAtIndex(alert->cancelButtonIndex());
    settle();
    if (title != QStringLiteral("Message Not Sent") || said != message)
        return ::testing::AssertionFailure() << "alert " << title.toStdString() << ": " << said.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace quovan
