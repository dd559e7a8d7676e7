#pragma once
// The screen the mail, message and social composers share: a bar with
// Cancel and Send, a recipients field, an optional subject and the body.
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"

class QTextBrowser;

namespace quovan {

class ComposerViewController : public UIViewController {
    Q_OBJECT
public:
    void loadView() override;
    void viewDidLoad() override;

    // What the bar's buttons do: Cancel finishes at once; Send hands the
    // content to deliver() and finishes when it is done (once at a time).
    void cancel();
    void send();
    bool isSending() const { return sending_; }
    UINavigationBar* bar() { view(); return bar_; }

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
    // How it ended (the subclass tells its delegate or handler).
    enum class Outcome { Cancelled, Sent, Failed };
    virtual void finished(Outcome outcome, const QString& error) = 0;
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
