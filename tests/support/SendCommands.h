#pragma once
// Small real programs for the send commands ("Mail Command", "Message
// Command", "Social Command ..."), written into a temporary folder: one that
// refuses with a line on standard error, one killed by a signal, one that
// fails silently, a missing one, and one that keeps what it was given. The
// command settings are removed again when the stage goes.
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace quovan {

class ComposerViewController;
class UIAlertView;

struct SendCommands {
    SendCommands();
    ~SendCommands();
    SendCommands(const SendCommands&) = delete;
    SendCommands& operator=(const SendCommands&) = delete;

    // Reads its input, writes "refused: no recipient" and a second line to standard error, exits 1.
    QString refusing() const;
    // Kills itself with SIGKILL.
    QString killed() const;
    // Exits 3 without a word.
    QString silent() const;
    // A program that is not there.
    QString missing() const;
    // Writes its input to sentFile().
    QString recording() const;
    QString sentFile() const;
    QByteArray sent() const;

    // Sets every send command to this one.
    static void setAll(const QString& commandLine);
    // The one alert shown, after waiting for it (the command's end), or nullptr.
    static std::shared_ptr<UIAlertView> waitForAlert();
    // Taps Send on the composer's bar, waits for the command's end and
    // answers the alert; success when it said the message was not sent, with
    // this message.
    static ::testing::AssertionResult sendAndAnswerNotSent(ComposerViewController* composer, const QString& message);

private:
    QString script(const char* name, const char* body);
    QTemporaryDir dir_;
    QString refusing_, killed_, silent_;
};

} // namespace quovan
