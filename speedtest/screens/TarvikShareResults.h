#pragma once
// Carries out one share choice for one result record: an e-mail built from
// the template "TarvikResultsMail" (no request), or the record posted to the
// sharing service, whose plain-text reply is the result's link, and then a
// Facebook or Twitter post, a text message or the clipboard with that link.
//
// Whether the choice can happen here (a configured command, a mail program)
// is checked before anything is posted. A failed post or an unusable reply
// (not UTF-8, over 64 KiB) is told in an alert for every choice.
#include "platform/net/HttpConnection.h"
#include "platform/ui/MFMailComposeViewController.h"
#include "platform/ui/MFMessageComposeViewController.h"
#include "platform/ui/UIViewController.h"

#include <QByteArray>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace quovan {

// section x 10 + row of the share menu's index path.
enum ShareChoice : int {
    ShareChoiceEmail = 0,
    ShareChoiceFacebook = 1,
    ShareChoiceTwitter = 2,
    ShareChoiceMessage = 10,
    ShareChoiceCopyLink = 11,
    ShareChoiceClose = 20,
};

class TarvikShareResults : public HttpConnectionDelegate,
                           public MFMailComposeViewControllerDelegate,
                           public MFMessageComposeViewControllerDelegate,
                           public std::enable_shared_from_this<TarvikShareResults> {
public:
    static inline const QString kSharePath = QStringLiteral("/submit/speed_result_share.php");
    static constexpr qsizetype kMaxReplyBytes = 64 * 1024;

    // The screen that presents the composers. Held weakly: the screen holds
    // this object, and a screen that has gone presents nothing more.
    static std::shared_ptr<TarvikShareResults> initWithVC(const UIViewControllerPtr& vc);
    explicit TarvikShareResults(std::weak_ptr<UIViewController> vc) : vc_(std::move(vc)) {}
    ~TarvikShareResults() override;

    void showSharedResults(const QVariantMap& testResults, const NSIndexPath& indexPath);

    void shareResultsEmail();
    void shareResultsFacebook();
    void shareResultsTwitter();
    void shareResultsMessage();
    void shareCopyLink();
    void shareResultsCommError(const QString& message);

    // The ten values of the e-mail, in template order (absent values empty).
    static QStringList emailValues(const QVariantMap& record);
    // The HTML body: the template filled with the escaped values; nullopt
    // when the template is missing or has another number of placeholders.
    static std::optional<QString> emailHtml(const QVariantMap& record);
    // The plain-text body handed to the user's mail program.
    static QString emailPlainText(const QVariantMap& record);

    const NSIndexPath& selIndex() const { return selIndex_; }
    const QString& resultURL() const { return resultURL_; }
    bool isPosting() const { return !connect_.isNull(); }

    void connectionDidReceiveResponse(HttpConnection* connection, int statusCode) override;
    void connectionDidReceiveData(HttpConnection* connection, const QByteArray& data) override;
    void connectionDidFail(HttpConnection* connection, const QString& error) override;
    void connectionDidFinishLoading(HttpConnection* connection) override;
    void connectionReplyTooLarge(HttpConnection* connection) override;
    void mailComposeControllerDidFinishWithResult(MFMailComposeViewController* controller, int result,
                                                  const QString& error) override;
    void messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController* controller,
                                                         int result) override;

private:
    int choice() const { return selIndex_.section * 10 + selIndex_.row; }
    // An alert when the choice cannot be carried out here; false then.
    bool choiceIsAvailable();
    void postRecord();
    void dropConnection();
    void present(const UIViewControllerPtr& controller);
    // The link as the address a post attaches.
    QUrl linkAddress() const;

    std::weak_ptr<UIViewController> vc_;
    NSIndexPath selIndex_;
    QVariantMap testResults_;
    QPointer<HttpConnection> connect_;
    QByteArray response_;
    QString resultURL_;
};

} // namespace quovan
