// The composers' sends through real commands: a send that fails in any way
// keeps the composer open as the user left it and says so, with the first
// line the command wrote to standard error; Cancel asks before it drops
// typed text.
#include "platform/ui/UIKit.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/SendCommands.h"
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace quovan {
namespace {

// Every way a composer can end, as its delegate or handler hears it.
struct Results : MFMailComposeViewControllerDelegate, MFMessageComposeViewControllerDelegate {
    // One entry for each time a composer ends, its kind followed by the result number. Tests
    // compare the whole list, so a second report fails them just as a missing one does.
    std::vector<std::string> heard;
    void mailComposeControllerDidFinishWithResult(MFMailComposeViewController* c, int result, const QString&) override
    {
        heard.push_back("mail " + std::to_string(result));
        // Taking the composer down is the delegate's job for mail and messages. Without this call
        // the root would still present it after the result was heard.
        c->dismissViewControllerAnimated(true);
    }
    void messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController* c, int result) override
    {
        heard.push_back("message " + std::to_string(result));
        c->dismissViewControllerAnimated(true);
    }
};

// One row of the table both ComposerSend tests loop over. They drive the composer through its base
// class, so sentResult is the one place that knows a kind's own success number.
struct Kind {
    const char* name;
    std::function<std::shared_ptr<ComposerViewController>(std::shared_ptr<Results>)> make;
    const char* sentResult;
};

const Kind kinds[] = {
    {"mail",
     [](std::shared_ptr<Results> r) {
         auto c = MFMailComposeViewController::make();
         c->setMailComposeDelegate(r);
         // Subject and body are set by code, not typed. The last part of the cancel test relies on
         // this: a mail composer holding just these closes without a question.
         c->setSubject(QStringLiteral("Data Usage Details"));
         c->setMessageBody(QStringLiteral("<b>usage</b>"), true);
         return std::static_pointer_cast<ComposerViewController>(c);
     },
     "mail 2"},
    {"message",
     [](std::shared_ptr<Results> r) {
         auto c = MFMessageComposeViewController::make();
         c->setMessageComposeDelegate(r);
         c->setBody(QStringLiteral("Check out my Mobile Speed Test Results. https://r.test/42"));
         return std::static_pointer_cast<ComposerViewController>(c);
     },
     "message 1"},
    {"social post",
     [](std::shared_ptr<Results> r) {
         auto c = SLComposeViewController::composeViewControllerForServiceType(SLServiceTypeFacebook);
         c->setInitialText(QStringLiteral("Check out my Mobile Speed Test Results."));
         // The handler holds its own reference to the Results and only records. Unlike the two
         // delegates it dismisses nothing, yet the tests expect this composer to be gone after a
         // send too.
         c->setCompletionHandler([r](int result) { r->heard.push_back("post " + std::to_string(result)); });
         return std::static_pointer_cast<ComposerViewController>(c);
     },
     "post 1"},
};

// A presented composer with all it needs, made afresh for each case. Members are destroyed in
// reverse order, so the composer and window go before the results and commands they were using.
struct ComposerStage {
    SendCommands commands;
    std::shared_ptr<Results> results = std::make_shared<Results>();
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    // The size is read once, at construction, so a test that wants another idiom must set it
    // before it makes the stage.
    UIWindow window{UIScreen::mainScreen()->bounds()}; // the idiom's window
    std::shared_ptr<ComposerViewController> composer;

    explicit ComposerStage(const Kind& kind)
    {
        UIApplication::sharedApplication()->resetForTesting();
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        // Starts with a command that works. Tests swap it while the composer is already open, so
        // the command has to be looked up at each send and not kept from when the composer was
        // built.
        SendCommands::setAll(commands.recording());
        composer = kind.make(results);
        root->presentViewController(composer, false);
        settle();
    }
    ~ComposerStage()
    {
        // Runs after a failed ASSERT as well, since that only returns from the test. An alert or
        // sheet left up would be counted by the next stage's checks.
        dismissShownAlertsAndSheets();
        settle();
    }
    // Types into each field the composer shows; returns what they then hold.
    QStringList typeIntoFields()
    {
        QStringList held;
        for (UITextField* f : {composer->recipientsField(), composer->subjectField()}) {
            // fieldTexts() skips the same fields in the same order, which is what lets the two
            // lists be compared. A kind that shows neither field gives an empty list.
            if (f->isHidden())
                continue;
            typeText(f->lineEdit(), QStringLiteral("friend@example.org"));
            // Read back rather than assumed, because the mail subject already holds text when
            // typing starts.
            held << f->text();
        }
        return held;
    }
    QStringList fieldTexts()
    {
        QStringList held;
        for (UITextField* f : {composer->recipientsField(), composer->subjectField()})
            if (!f->isHidden())
                held << f->text();
        return held;
    }
};

TEST(ComposerSend, AFailedSendKeepsTheComposerOpenWithWhatWasTypedAndSaysWhy)
{
    struct Failure {
        const char* what;
        // A pointer to member, so one table serves every stage: each stage calls it on its own
        // commands.
        QString (SendCommands::*command)() const;
        // The first row expects the command's own error text. The others wrote no usable line, so
        // the composer's wording for the way it ended is expected.
        QString message; // the alert's message, or its start for a missing program
    };
    const Failure failures[] = {
        {"refused", &SendCommands::refusing, QStringLiteral("refused: no recipient")},
        {"killed", &SendCommands::killed, QStringLiteral("The send command was stopped by a signal.")},
        {"silent exit 3", &SendCommands::silent, QStringLiteral("The send command failed (status 3).")},
        {"missing program", &SendCommands::missing, QStringLiteral("The send command could not start")},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        ComposerStage s(kind);
        const QStringList typed = s.typeIntoFields();
        // All four failures hit the same composer in turn, so anything one of them leaves behind
        // shows up in the next. With three kinds that makes twelve failed sends.
        for (const Failure& f : failures) {
            SCOPED_TRACE(f.what);
            // The inner parentheses are needed: a call binds tighter than .* and would otherwise
            // be applied to f.command itself.
            SendCommands::setAll((s.commands.*f.command)());
            s.composer->send();
            std::shared_ptr<UIAlertView> alert = SendCommands::waitForAlert();
            // Fatal, because the lines below use the alert.
            ASSERT_NE(alert, nullptr) << "a failed send says so";
            EXPECT_EQ(alert->title(), QStringLiteral("Message Not Sent"));
            EXPECT_TRUE(alert->message().startsWith(f.message)) << alert->message().toStdString();
            EXPECT_FALSE(alert->message().contains(QStringLiteral("second line"))) << "only the first line";
            EXPECT_EQ(s.root->presentedViewController(), static_cast<UIViewController*>(s.composer.get())) << "the composer stays open";
            EXPECT_EQ(s.fieldTexts(), typed) << "with what was typed";
            EXPECT_TRUE(s.results->heard.empty()) << "nobody is told it ended";
            // The next round calls send() on this same composer, so the sending state must be over
            // by the time the alert is up.
            EXPECT_FALSE(s.composer->isSending());
            EXPECT_TRUE(s.composer->navigationItem()->rightBarButtonItem()->isEnabled()) << "Send can be tried again";
            // Closed before the next round, so that waitForAlert() cannot find this alert again
            // and the check for no alerts after the good send holds.
            alert->userTappedButtonAtIndex(alert->cancelButtonIndex());
            settle();
        }
        // Mended, the same composer sends what was typed.
        SendCommands::setAll(s.commands.recording());
        s.composer->send();
        // The command runs on its own, so send() returns before the result is known. Waiting on
        // the delegate's or handler's report marks the end.
        ASSERT_TRUE(waitUntil([&] { return !s.results->heard.empty(); }));
        // Exactly one entry, for example "mail 2", even though four sends failed before it.
        EXPECT_EQ(s.results->heard, std::vector<std::string>{kind.sentResult});
        EXPECT_TRUE(UIAlertView::visibleAlertViews().empty());
        settle();
        EXPECT_EQ(s.root->presentedViewController(), nullptr);
        // Looks for the text in what the command received, as UTF-8, so this covers the whole way
        // from the field to the program.
        for (const QString& t : typed)
            EXPECT_TRUE(s.commands.sent().contains(t.toUtf8())) << t.toStdString();
    }
}

TEST(ComposerSend, CancelAsksBeforeItDropsTypedText)
{
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        ComposerStage s(kind);
        // A kind without a recipients field has had nothing typed here, so cancel must close it
        // with no sheet. The rest of the loop needs that field.
        if (s.composer->recipientsField()->isHidden()) {
            s.composer->cancel();
            settle();
            EXPECT_TRUE(UIActionSheet::visibleActionSheets().empty()) << "nothing typed: nothing to ask";
            EXPECT_EQ(s.root->presentedViewController(), nullptr);
            continue;
        }
        // Typed and taken back: nothing to lose.
        QLineEdit* to = s.composer->recipientsField()->lineEdit();
        typeText(to, QStringLiteral("x"));
        QTest::keyClick(to, Qt::Key_Backspace);
        // The x is gone by now, so the field holds this address alone, which is what the check
        // after Keep Editing expects. It is also the text that makes cancel ask.
        typeText(to, QStringLiteral("friend@example.org"));
        s.composer->cancel();
        settle();
        auto sheets = UIActionSheet::visibleActionSheets();
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0]->title(), QStringLiteral("Discard this message?"));
        EXPECT_EQ(sheets[0]->buttonTitleAtIndex(sheets[0]->destructiveButtonIndex()), QStringLiteral("Discard"));
        EXPECT_EQ(sheets[0]->buttonTitleAtIndex(sheets[0]->cancelButtonIndex()), QStringLiteral("Keep Editing"));
        // Keeping must change nothing: the same composer is still presented, its text is whole and
        // no result has been reported.
        sheets[0]->userTappedButtonAtIndex(sheets[0]->cancelButtonIndex());
        settle();
        EXPECT_EQ(s.root->presentedViewController(), static_cast<UIViewController*>(s.composer.get())) << "kept";
        EXPECT_EQ(s.composer->recipientsField()->text(), QStringLiteral("friend@example.org"));
        EXPECT_TRUE(s.results->heard.empty());
        // The earlier answer must not be remembered. A second cancel asks again, and the list of
        // sheets has to be fetched anew because the first one was a snapshot.
        s.composer->cancel();
        settle();
        sheets = UIActionSheet::visibleActionSheets();
        ASSERT_EQ(sheets.size(), 1u);
        sheets[0]->userTappedButtonAtIndex(sheets[0]->destructiveButtonIndex());
        settle();
        // Only the count is checked, since each kind words its result differently. One entry also
        // shows that the kept round reported nothing.
        EXPECT_EQ(s.results->heard.size(), 1u);
        EXPECT_EQ(s.root->presentedViewController(), nullptr) << "discarded";
    }
    // A composer left as it was given closes at once.
    ComposerStage s(kinds[0]);
    s.composer->cancel();
    settle();
    EXPECT_TRUE(UIActionSheet::visibleActionSheets().empty());
    EXPECT_EQ(s.results->heard, std::vector<std::string>{"mail 0"});
}

TEST(ComposerSendScreenshots, TheNotSentAlertAndTheDiscardQuestionInBothIdioms)
{
    for (int idiom : {int(UIUserInterfaceIdiomPhone), int(UIUserInterfaceIdiomPad)})
    for (bool smallest : {false, true}) {
        // Has to come before the stage, whose window takes its size from the screen when it is
        // made.
        UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(idiom);
        // Ends the picture names, as in composer_not_sent_pad_smallest, so that the four runs do
        // not overwrite each other's files.
        const std::string idiomName = std::string(idiom == UIUserInterfaceIdiomPad ? "pad" : "phone") + (smallest ? "_smallest" : "");
        SCOPED_TRACE(idiomName);
        const auto toSize = [&](UIWindow& w) {
            if (smallest)
                w.setFrame(CGRect(QPointF(0, 0), UIWindow::minimumSizeForIdiom(idiom)));
        };
        {
            ComposerStage s(kinds[0]);
            // The composer is already presented here, so the smallest runs also check that its
            // layout follows a window that shrinks.
            toSize(s.window);
            s.typeIntoFields();
            // Set after the stage is built, because its constructor installs the working command.
            SendCommands::setAll(s.commands.refusing());
            s.composer->send();
            ASSERT_NE(SendCommands::waitForAlert(), nullptr);
            const QImage shot = grabView(&s.window);
            EXPECT_FALSE(isBlankImage(shot));
            EXPECT_TRUE(labelsFit(&s.window));
            saveScreenshotIfAsked(shot, QString::fromStdString("composer_not_sent_" + idiomName));
        }
        ComposerStage s(kinds[0]);
        toSize(s.window);
        s.typeIntoFields();
        s.composer->cancel();
        settle();
        ASSERT_EQ(UIActionSheet::visibleActionSheets().size(), 1u);
        const QImage shot = grabView(&s.window);
        EXPECT_FALSE(isBlankImage(shot));
        EXPECT_TRUE(labelsFit(&s.window));
        saveScreenshotIfAsked(shot, QString::fromStdString("composer_discard_" + idiomName));
    }
    // The idiom belongs to the shared device object, so it would carry over into later tests in
    // the same process.
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(UIUserInterfaceIdiomPhone);
}

TEST(ComposerSend, TheErrorLineIsTheFirstWithTextBoundedAndClean)
{
    // Longer than the limit on purpose: 300 letters come back as 199 and an ellipsis, 200
    // characters in all.
    const QString longLine(300, QLatin1Char('e'));
    const struct {
        // Raw bytes, since a command may write anything: control characters are dropped, and each
        // invalid UTF-8 byte becomes U+FFFD. In the literals the space after \x07 and \xfe ends
        // the escape, or the following letter would be read as another hex digit.
        QByteArray stderrBytes;
        // Empty when no line with text lies within maxErrorBytes. In the row of newlines the text
        // starts just past that bound, so it is not found.
        QString line;
    } cases[] = {
        {"refused\nsecond\n", QStringLiteral("refused")},
        {"\n \r\n\t\n  sendmail: no recipients  \nmore", QStringLiteral("sendmail: no recipients")},
        {"\x1b[31mred\x07 alert\r\n", QStringLiteral("[31mred alert")},
        {longLine.toUtf8(), QString(199, QLatin1Char('e')) + QChar(0x2026)},
        {"\xff\xfe bad bytes", QStringLiteral("\uFFFD\uFFFD bad bytes")},
        {QByteArray(MailComposer::maxErrorBytes, '\n') + "beyond the bound", QString()},
        {"", QString()},
    };
    // Only the first 40 bytes are printed on failure, as one case is a long run of newlines.
    for (const auto& c : cases)
        EXPECT_EQ(MailComposer::firstErrorLine(c.stderrBytes), c.line) << c.stderrBytes.left(40).toStdString();
}

} // namespace
} // namespace quovan
