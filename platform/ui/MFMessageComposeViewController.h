#pragma once
// The text-message composer: recipients and body, sent through the
// configured message command. Not available unless one is configured.
#include "platform/services/MailComposer.h"
#include "platform/ui/ComposerViewController.h"

namespace quovan {

class MFMessageComposeViewController;

enum MessageComposeResult : int {
    MessageComposeResultCancelled = 0,
    MessageComposeResultSent = 1,
    MessageComposeResultFailed = 2,
};

class MFMessageComposeViewControllerDelegate {
public:
    virtual ~MFMessageComposeViewControllerDelegate() = default;
    virtual void messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController* controller, int result) = 0;
};

class MFMessageComposeViewController : public ComposerViewController {
    Q_OBJECT
public:
    static bool canSendText() { return MailComposer::canSendText(); }
    static std::shared_ptr<MFMessageComposeViewController> make();
    MFMessageComposeViewController() = default;

    void setMessageComposeDelegate(std::shared_ptr<MFMessageComposeViewControllerDelegate> d) { delegate_ = std::move(d); }
    void setRecipients(const QStringList& r) { recipients_ = r; }
    void setBody(const QString& body) { body_ = body; }
    QString body() const { return body_; }

protected:
    void deliver(Delivered done) override;
    void finished(Outcome outcome) override;
    QString composerTitle() const override;
    QStringList recipients() const override { return recipients_; }
    QString bodyText() const override { return body_; }

private:
    QStringList recipients_;
    QString body_;
    std::shared_ptr<MFMessageComposeViewControllerDelegate> delegate_;
};

} // namespace quovan
