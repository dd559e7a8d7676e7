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

    // What the bar's buttons do.
    virtual void cancel() = 0;
    virtual void send() = 0;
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
