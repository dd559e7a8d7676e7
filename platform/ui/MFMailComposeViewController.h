#pragma once
// The mail composer: subject, plain or HTML body, recipients; Send hands
// the message to the configured mail command, Cancel sends nothing; the
// delegate is told how it finished (and dismisses the composer; without a
// delegate the composer dismisses itself).
#include "platform/services/MailComposer.h"
#include "platform/ui/ComposerViewController.h"

namespace quovan {

class MFMailComposeViewController;

enum MFMailComposeResult : int {
    MFMailComposeResultCancelled = 0,
    MFMailComposeResultSaved = 1,
    MFMailComposeResultSent = 2,
    MFMailComposeResultFailed = 3,
};

class MFMailComposeViewControllerDelegate {
public:
    virtual ~MFMailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinishWithResult(MFMailComposeViewController* controller, int result,
                                                          const QString& error) = 0;
};

// Forwards to an owner it does not keep alive: the composer holds its
// delegate strongly, and whoever presents it must not be kept by it.
template <class Owner>
class WeakMailComposeDelegate : public MFMailComposeViewControllerDelegate {
public:
    explicit WeakMailComposeDelegate(std::weak_ptr<Owner> owner) : owner_(std::move(owner)) {}
    void mailComposeControllerDidFinishWithResult(MFMailComposeViewController* controller, int result,
                                                  const QString& error) override
    {
        if (auto owner = owner_.lock())
            owner->mailComposeControllerDidFinishWithResult(controller, result, error);
    }

private:
    std::weak_ptr<Owner> owner_;
};

class MFMailComposeViewController : public ComposerViewController {
    Q_OBJECT
public:
    // Whether anything is set up to send mail.
    static bool canSendMail() { return MailComposer::canSendMail(); }
    // A new composer, or nullptr when nothing is set up to send.
    static std::shared_ptr<MFMailComposeViewController> make();
    MFMailComposeViewController() = default;

    void setMailComposeDelegate(std::shared_ptr<MFMailComposeViewControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<MFMailComposeViewControllerDelegate> mailComposeDelegate() const { return delegate_; }
    void setSubject(const QString& subject) { message_.subject = subject; }
    void setToRecipients(const QStringList& to) { message_.toRecipients = to; }
    void setCcRecipients(const QStringList& cc) { message_.ccRecipients = cc; }
    void setBccRecipients(const QStringList& bcc) { message_.bccRecipients = bcc; }
    void setMessageBody(const QString& body, bool isHTML)
    {
        message_.body = body;
        message_.isHTML = isHTML;
    }
    void addAttachmentData(const QByteArray& data, const QString& mimeType, const QString& fileName)
    {
        message_.attachments.push_back({data, mimeType, fileName});
    }
    // The message as it would be sent now (the user's edits included).
    MailMessage message() const;

protected:
    void deliver(Delivered done) override;
    void finished(Outcome outcome) override;
    QString composerTitle() const override;
    bool showsSubject() const override { return true; }
    QStringList recipients() const override { return message_.toRecipients; }
    QString subject() const override { return message_.subject; }
    QString bodyText() const override { return message_.body; }
    bool bodyIsHTML() const override { return message_.isHTML; }

private:
    MailMessage message_;
    std::shared_ptr<MFMailComposeViewControllerDelegate> delegate_;
};

} // namespace quovan
