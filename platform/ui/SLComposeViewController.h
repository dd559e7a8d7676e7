#pragma once
// A social post sheet for a service ("facebook", "twitter"): initial text
// and links, posted through the service's configured command. A service is
// available only when its command is configured.
#include "platform/services/MailComposer.h"
#include "platform/ui/ComposerViewController.h"
#include <QUrl>

namespace quovan {

inline const QString SLServiceTypeFacebook = QStringLiteral("facebook");
inline const QString SLServiceTypeTwitter = QStringLiteral("twitter");

enum SLComposeViewControllerResult : int {
    SLComposeViewControllerResultCancelled = 0,
    SLComposeViewControllerResultDone = 1,
};

class SLComposeViewController : public ComposerViewController {
    Q_OBJECT
public:
    static bool isAvailableForServiceType(const QString& serviceType)
    {
        return MailComposer::isSocialServiceAvailable(serviceType);
    }
    // nullptr when the service is not available.
    static std::shared_ptr<SLComposeViewController> composeViewControllerForServiceType(const QString& serviceType);
    explicit SLComposeViewController(QString serviceType) : service_(std::move(serviceType)) {}

    QString serviceType() const { return service_; }
    bool setInitialText(const QString& text)
    {
        text_ = text;
        return true;
    }
    bool addURL(const QUrl& url)
    {
        if (!url.isValid())
            return false;
        urls_ << url.toString();
        return true;
    }
    QString initialText() const { return text_; }
    // Called once with the result; then the sheet dismisses itself.
    void setCompletionHandler(std::function<void(int result)> handler) { completion_ = std::move(handler); }

protected:
    void deliver(Delivered done) override;
    void finished(Outcome outcome) override;
    QString composerTitle() const override;
    bool showsRecipients() const override { return false; }
    QStringList recipients() const override { return {}; }
    QString bodyText() const override;

private:
    QString service_, text_;
    QStringList urls_;
    std::function<void(int)> completion_;
};

} // namespace quovan
