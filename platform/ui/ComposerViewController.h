#pragma once
// The screen the mail, message and social composers share: a bar with
// Cancel and Send, a recipients field, an optional subject and the body.
// A send that fails keeps the composer open as the user left it, with an
// alert that it was not sent; Cancel asks before it drops typed text.
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"

class QTextBrowser;

namespace quovan {

class ComposerViewController : public UIViewController, public UIActionSheetDelegate {
    Q_OBJECT
public:
    void loadView() override;
    void viewDidLoad() override;

    // What the bar's buttons do: Cancel finishes at once, or asks first when
    // the user has typed in a field; Send hands the content to deliver() and
    // finishes once it was sent (once at a time).
    void cancel();
    void send();
    // Whether a field holds something other than what it was given.
    bool hasTypedText() const;
    void actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex) override;
    bool isSending() const { return sending_; }
    UINavigationBar* bar() { view(); return bar_; }
    UITextField* recipientsField() { view(); return to_; }
    UITextField* subjectField() { view(); return subject_; }

protected:
    // Subclasses say what is shown.
    virtual QString composerTitle() const = 0;
    virtual bool showsSubject() const { return false; }
    virtual bool showsRecipients() const { return true; }
    virtual QStringList recipients() const = 0;
    virtual QString subject() const { return QString(); }
    virtual QString bodyText() const = 0;
    virtual bool bodyIsHTML() const { return false; }
    using Delivered = std::function<void(bool sent, const QString& error)>;
    virtual void deliver(Delivered done) = 0;
    // How it ended (the subclass tells its delegate or handler); a failed
    // send does not end it.
    enum class Outcome { Cancelled, Sent };
    virtual void finished(Outcome outcome) = 0;
    // The fields as the user left them.
    QStringList editedRecipients() const;
    QString editedSubject() const;
    void setSending(bool sending);
    // Dismisses this composer (modal) after it has finished.
    void finishAndDismiss();

private:
    UINavigationBar* bar_ = nullptr;
    UITextField* to_ = nullptr;
    UITextField* subject_ = nullptr;
    QTextBrowser* body_ = nullptr;
    bool sending_ = false;
};

} // namespace quovan
