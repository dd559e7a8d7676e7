#include "speedtest/screens/TarvikShareResults.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextFormat.h"
#include "platform/services/Analytics.h"
#include "platform/services/MailtoLink.h"
#include "platform/services/Resources.h"
#include "platform/ui/SLComposeViewController.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIPasteboard.h"
#include "speedtest/engine/ShareReply.h"
#include "speedtest/engine/SpeedTestResult.h"
#include "speedtest/engine/SpeedTestSettings.h"
#include "speedtest/screens/TarvikResultText.h"

namespace quovan {

namespace {

const QString kSubject = QStringLiteral("Speed Test Results");
const QString kServerError = QStringLiteral("Error Creating Speed Test Share Results on Server");
const QString kUnexpectedReply = QStringLiteral("Unexpected Share Results From Server");

void alert(const QString& title, const QString& message)
{
    UIAlertView::make(title, message, nullptr, QStringLiteral("OK"))->show();
}

void sendEvent(const QString& category, const QString& action, const QString& label = QString())
{
    if (auto tracker = Analytics::sharedInstance().defaultTracker())
        tracker->sendEvent(category, action, label, 0);
}

QString interfaceName(const QVariantMap& record)
{
    const auto ifa = SpeedTestResult::integer(record, SpeedTestResult::kInterface);
    if (ifa == 3)
        return QStringLiteral("Cellular");
    if (ifa == 2)
        return QStringLiteral("WiFi");
    return QString();
}

} // namespace

std::shared_ptr<TarvikShareResults> TarvikShareResults::initWithVC(const UIViewControllerPtr& vc)
{
    return std::make_shared<TarvikShareResults>(vc);
}

TarvikShareResults::~TarvikShareResults()
{
    // A replaced or dropped share hears nothing more of its request.
    dropConnection();
}

QStringList TarvikShareResults::emailValues(const QVariantMap& r)
{
    using T = TarvikResultText;
    const auto hops = SpeedTestResult::integer(r, SpeedTestResult::kHops);
    return {
        T::text(r, SpeedTestResult::kTestName),
        T::testDate(r, DateStyle::Long, DateStyle::Long),
        T::ping(r),
        T::mbps(r, SpeedTestResult::kDownloadRate),
        T::mbps(r, SpeedTestResult::kUploadRate),
        hops ? QString::number(*hops) : QStringLiteral("?"),
        interfaceName(r),
        T::place(r, SpeedTestResult::kServerCity, SpeedTestResult::kServerCountry),
        T::text(r, SpeedTestResult::kServerIp),
        T::text(r, SpeedTestResult::kClientIp),
    };
}

std::optional<QString> TarvikShareResults::emailHtml(const QVariantMap& record)
{
    const auto tmpl = Resources::stringWithContentsOfResource(QStringLiteral("TarvikResultsMail"), QStringLiteral("html"));
    if (!tmpl)
        return std::nullopt;
    QStringList values = emailValues(record);
    for (QString& v : values)
        v = htmlEscaped(v);
    return fillFormat(*tmpl, values);
}

QString TarvikShareResults::emailPlainText(const QVariantMap& record)
{
    static const char* const labels[] = {"Test",    "Date",    "Ping",   "Download",  "Upload",
                                         "Hops",    "Network", "Server", "Server IP", "Client IP"};
    const QStringList values = emailValues(record);
    QString body = kSubject + QStringLiteral("\n\n");
    for (int i = 0; i < values.size(); ++i)
        body += QString::fromLatin1(labels[i]) + QStringLiteral(": ") + values[i] + QLatin1Char('\n');
    return body;
}

void TarvikShareResults::showSharedResults(const QVariantMap& testResults, const NSIndexPath& indexPath)
{
    selIndex_ = indexPath;
    testResults_ = testResults;
    if (choice() == ShareChoiceEmail) {
        shareResultsEmail();
        return;
    }
    if (choice() != ShareChoiceFacebook && choice() != ShareChoiceTwitter && choice() != ShareChoiceMessage &&
        choice() != ShareChoiceCopyLink)
        return;
    if (!choiceIsAvailable())
        return;
    postRecord();
}

bool TarvikShareResults::choiceIsAvailable()
{
    switch (choice()) {
    case ShareChoiceFacebook:
    case ShareChoiceTwitter: {
        const bool facebook = choice() == ShareChoiceFacebook;
        if (SLComposeViewController::isAvailableForServiceType(facebook ? SLServiceTypeFacebook : SLServiceTypeTwitter))
            return true;
        const QString service = facebook ? QStringLiteral("Facebook") : QStringLiteral("Twitter");
        alert(QStringLiteral("No %1 Account").arg(service),
              QStringLiteral("Posting to %1 is not set up on this computer.").arg(service));
        return false;
    }
    case ShareChoiceMessage:
        if (MFMessageComposeViewController::canSendText())
            return true;
        alert(QStringLiteral("Messaging Error"), QStringLiteral("Device not configured to send SMS"));
        return false;
    default:
        return true;
    }
}

void TarvikShareResults::postRecord()
{
    dropConnection();
    const std::optional<QByteArray> body = SpeedTestResult::jsonCopy(testResults_);
    if (!body) {
        // Nothing is sent; saying so keeps an old clipboard from passing for the link.
        shareResultsCommError(kServerError);
        return;
    }
    HttpRequest request;
    request.url = HttpRequest::urlFromBase(SpeedTestSettings::sharingAddress(), kSharePath);
    request.method = "POST";
    request.ignoreLocalCache = true;
    request.timeoutMs = 10000;
    request.maxReplyBytes = kMaxReplyBytes;
    request.headers = {{"Accept", "application/json"},
                       {"Content-Type", "application/json"},
                       {"Content-Length", QByteArray::number(body->size())}};
    request.body = *body;
    response_.clear();
    connect_ = HttpConnection::start(request, this);
}

void TarvikShareResults::dropConnection()
{
    if (connect_)
        connect_->cancel();
    connect_.clear();
    response_.clear();
}

void TarvikShareResults::connectionDidReceiveResponse(HttpConnection* connection, int statusCode)
{
    if (connection != connect_.data())
        return;
    if (statusCode < 200 || statusCode > 299) {
        dropConnection();
        shareResultsCommError(kServerError);
    }
}

void TarvikShareResults::connectionDidReceiveData(HttpConnection* connection, const QByteArray& data)
{
    if (connection != connect_.data())
        return;
    response_ += data;
}

void TarvikShareResults::connectionReplyTooLarge(HttpConnection* connection)
{
    if (connection != connect_.data())
        return;
    connect_.clear();
    response_.clear();
    shareResultsCommError(kUnexpectedReply);
}

void TarvikShareResults::connectionDidFail(HttpConnection* connection, const QString&)
{
    if (connection != connect_.data())
        return;
    connect_.clear();
    response_.clear();
    shareResultsCommError(kServerError);
}

void TarvikShareResults::connectionDidFinishLoading(HttpConnection* connection)
{
    if (connection != connect_.data())
        return;
    const QByteArray reply = response_;
    connect_.clear();
    response_.clear();
    const std::optional<QString> text = decodeShareReply(reply);
    if (!text) {
        shareResultsCommError(kUnexpectedReply);
        return;
    }
    resultURL_ = *text;
    // Held for the call: a composer's delegate keeps it beyond.
    const auto self = shared_from_this();
    switch (choice()) {
    case ShareChoiceEmail:
        shareResultsEmail();
        break;
    case ShareChoiceFacebook:
        shareResultsFacebook();
        break;
    case ShareChoiceTwitter:
        shareResultsTwitter();
        break;
    case ShareChoiceMessage:
        shareResultsMessage();
        break;
    case ShareChoiceCopyLink:
        shareCopyLink();
        break;
    default:
        break;
    }
}

void TarvikShareResults::shareResultsCommError(const QString& message)
{
    alert(QStringLiteral("Sharing Server Error"), message);
}

void TarvikShareResults::present(const UIViewControllerPtr& controller)
{
    if (auto vc = vc_.lock())
        vc->presentViewController(controller, true);
}

void TarvikShareResults::shareResultsEmail()
{
    auto composer = MFMailComposeViewController::make();
    if (!composer) {
        // No send command: the user's own mail program gets the message.
        const QUrl link = mailtoLink({}, kSubject, emailPlainText(testResults_));
        if (!UIApplication::sharedApplication()->openURL(link))
            alert(QStringLiteral("Mail Error"), QStringLiteral("No mail program could be opened for the results."));
        return;
    }
    const std::optional<QString> html = emailHtml(testResults_);
    if (!html)
        return;
    composer->setMailComposeDelegate(shared_from_this());
    composer->setSubject(kSubject);
    composer->setMessageBody(*html, true);
    // After the fields: asking for the bar loads the composer's view.
    composer->bar()->setTintColor(UIColor::blackColor());
    present(composer);
}

// The service ends its reply with a line break; as part of an address it
// would be encoded into the link ("%0A") and break it.
QUrl TarvikShareResults::linkAddress() const
{
    return QUrl(resultURL_.trimmed());
}

void TarvikShareResults::shareResultsFacebook()
{
    auto sheet = SLComposeViewController::composeViewControllerForServiceType(SLServiceTypeFacebook);
    if (!sheet)
        return;
    sheet->setInitialText(QStringLiteral("Check out my Mobile Speed Test Results."));
    sheet->addURL(linkAddress());
    sheet->setCompletionHandler([](int result) {
        if (result == SLComposeViewControllerResultDone)
            sendEvent(QStringLiteral("Shared Results"), QStringLiteral("Facebook"));
    });
    present(sheet);
}

void TarvikShareResults::shareResultsTwitter()
{
    auto sheet = SLComposeViewController::composeViewControllerForServiceType(SLServiceTypeTwitter);
    if (!sheet)
        return;
    sheet->setInitialText(QStringLiteral("Check out my Mobile Speed Test Results. #tarvik"));
    sheet->addURL(linkAddress());
    sheet->setCompletionHandler([](int result) {
        if (result == SLComposeViewControllerResultDone)
            sendEvent(QStringLiteral("Shared Results"), QStringLiteral("Twitter"));
    });
    present(sheet);
}

void TarvikShareResults::shareResultsMessage()
{
    auto composer = MFMessageComposeViewController::canSendText() ? MFMessageComposeViewController::make() : nullptr;
    if (!composer) {
        alert(QStringLiteral("Messaging Error"), QStringLiteral("Device not configured to send SMS"));
        return;
    }
    composer->setMessageComposeDelegate(shared_from_this());
    composer->setBody(fillFormat(QStringLiteral("Check out my Mobile Speed Test Results. %@"), {resultURL_}).value_or(QString()));
    present(composer);
}

void TarvikShareResults::shareCopyLink()
{
    UIPasteboard::generalPasteboard()->setString(resultURL_);
}

void TarvikShareResults::mailComposeControllerDidFinishWithResult(MFMailComposeViewController* controller, int result,
                                                                  const QString&)
{
    if (result == MFMailComposeResultSent)
        sendEvent(QStringLiteral("Share Results"), QStringLiteral("Email"), QStringLiteral("Trace"));
    controller->dismissViewControllerAnimated(true);
}

void TarvikShareResults::messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController* controller,
                                                                         int result)
{
    if (result == MessageComposeResultSent)
        sendEvent(QStringLiteral("Shared Results"), QStringLiteral("Send SMS"));
    else
        systemLog(QStringLiteral("Canceled SMS Message"));
    controller->dismissViewControllerAnimated(true);
}

} // namespace quovan
