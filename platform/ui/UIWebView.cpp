#include "platform/ui/UIWebView.h"
#include "platform/ui/UIApplication.h"
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace quovan {

namespace {
QString decode(const QByteArray& body, const QString& contentType)
{
    const QString lower = contentType.toLower();
    const qsizetype at = lower.indexOf(QLatin1String("charset="));
    if (at >= 0) {
        const QString name = lower.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed().remove(QLatin1Char('"'));
        QStringDecoder d(name.toLatin1().constData());
        if (d.isValid())
            return d.decode(body);
    }
    return QString::fromUtf8(body);
}

bool isHttp(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isLocalAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("file") || scheme == QLatin1String("qrc") || url.toString().startsWith(QLatin1String(":/"));
}

// Errors below the content range are the transfer's own (refused, timed out,
// too many redirects...); from there on the server answered with a page.
bool isTransferError(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

QString tooLargeText() { return QStringLiteral("The page is larger than 8 MiB."); }
QString lateText() { return QStringLiteral("The server did not answer in time."); }

// Stands in for an image not (yet) fetched: never empty, so that the layout
// does not go and read the image's name as a local file.
const QImage& placeholderImage()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.fill(Qt::transparent);
        return i;
    }();
    return image;
}

QImage decodeImage(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > UIWebView::maxImagePixels)
        return QImage();
    return reader.read();
}

bool textWithinLimits(const QString& text)
{
    int chars = 0;
    for (const QChar c : text)
        if (!c.isSpace() && ++chars > UIWebView::pageLimits().textChars)
            return false;
    return true;
}
} // namespace

// Resources of the page come from the web view, which knows where the page is from.
class WebPageDocument : public QTextDocument {
public:
    WebPageDocument(UIWebView* owner, bool remote) : QTextDocument(owner), owner_(owner), remote_(remote) {}
    bool remote() const { return remote_; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    UIWebView* owner_;
    bool remote_;
};

class WebPageBrowser : public QTextBrowser {
public:
    explicit WebPageBrowser(QWidget* parent) : QTextBrowser(parent) {}
    QVariant localResource(int type, const QUrl& name) { return QTextBrowser::loadResource(type, name); }
};

QVariant WebPageDocument::loadResource(int type, const QUrl& name)
{
    if (!remote_) {
        const QVariant local = owner_->browser_->localResource(type, name);
        return local.isNull() ? QTextDocument::loadResource(type, name) : local;
    }
    // Never empty: Qt would then read the name as a local path.
    if (type == QTextDocument::ImageResource)
        return owner_->imageFor(name);
    return QByteArray();
}

const WebPageLimits& UIWebView::pageLimits()
{
    static const WebPageLimits limits;
    return limits;
}

UIWebView::UIWebView(const CGRect& frame)
    : UIView(frame), browser_(new WebPageBrowser(this)), network_(new QNetworkAccessManager(this)),
      relayoutTimer_(new QTimer(this)), deadlineTimer_(new QTimer(this))
{
    setBackgroundColor(UIColor::whiteColor());
    browser_->setFrameShape(QFrame::NoFrame);
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    // Images that come close together are laid out together.
    relayoutTimer_->setSingleShot(true);
    relayoutTimer_->setInterval(1000);
    connect(relayoutTimer_, &QTimer::timeout, this, &UIWebView::relayoutForImages);
    deadlineTimer_->setSingleShot(true);
    connect(deadlineTimer_, &QTimer::timeout, this, &UIWebView::deadlinePassed);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl base = page_ ? page_->baseUrl() : QUrl();
        const QUrl target = base.isValid() ? base.resolved(link) : link;
        if (target.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0) {
            UIApplication::sharedApplication()->openURL(target);
            return;
        }
        if (page_ && page_->remote() && isLocalAddress(target)) {
            abandonLoad();
            abortImages();
            ++loadNumber_;
            fail(target, QStringLiteral("A page from the network cannot open local files."));
            return;
        }
        loadRequest(target);
    });
}

UIWebView::~UIWebView()
{
    abandonLoad();
    abortImages();
}

void UIWebView::resizeEvent(QResizeEvent* event)
{
    browser_->setGeometry(rect());
    UIView::resizeEvent(event);
}

QUrl UIWebView::currentURL() const
{
    if (showingFailure_)
        return failedURL_;
    return history_.index >= 0 ? history_.entries[size_t(history_.index)].url : QUrl();
}

QString UIWebView::pageTitle() const { return browser_->documentTitle(); }
QString UIWebView::shownText() const { return browser_->toPlainText(); }

void UIWebView::loadRequest(const QUrl& url)
{
    if (delegate_ && !delegate_->webViewShouldStartLoadWithRequest(this, url))
        return;
    begin(url, -1);
}

void UIWebView::loadHTMLString(const QString& html, const QUrl& baseURL)
{
    if (reportingFailure_) {
        abortImages();
        ++loadNumber_;
        showingFailure_ = true;
        if (delegate_)
            delegate_->webViewDidStartLoad(this);
        if (present(html, false, baseURL, false) && delegate_)
            delegate_->webViewDidFinishLoad(this);
        return;
    }
    abandonLoad();
    History& h = history_;
    h.entries.resize(size_t(h.index + 1));
    h.entries.push_back({baseURL, html});
    h.index = int(h.entries.size()) - 1;
    showText(html, baseURL);
}

void UIWebView::showText(const QString& html, const QUrl& baseURL)
{
    abortImages();
    ++loadNumber_;
    showingFailure_ = false;
    failedURL_ = QUrl();
    if (delegate_)
        delegate_->webViewDidStartLoad(this);
    if (present(html, false, baseURL, false) && delegate_)
        delegate_->webViewDidFinishLoad(this);
}

QNetworkReply* UIWebView::get(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeout_ * 1000));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    return network_->get(request);
}

void UIWebView::begin(const QUrl& url, int target)
{
    abandonLoad();
    if (target >= int(history_.entries.size()))
        target = -1; // the entry of the load just abandoned: a new one again
    abortImages();
    ++loadNumber_;
    showingFailure_ = false;
    failedURL_ = QUrl();
    beforeLoad_ = history_;
    if (target < 0) {
        history_.entries.resize(size_t(history_.index + 1));
        history_.entries.push_back({url, QString()});
        history_.index = int(history_.entries.size()) - 1;
    } else {
        history_.index = target;
    }
    if (delegate_)
        delegate_->webViewDidStartLoad(this);
    const QString scheme = url.scheme().toLower();
    if (isLocalAddress(url)) {
        const QString path = scheme == QLatin1String("qrc") ? QLatin1Char(':') + url.path()
                             : scheme == QLatin1String("file") ? url.toLocalFile()
                                                              : url.toString();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            fail(url, QStringLiteral("The page could not be opened."));
            return;
        }
        if (f.size() > maxPageBytes) {
            fail(url, tooLargeText());
            return;
        }
        showPage(f.readAll(), QString(), url);
        return;
    }
    if (!isHttp(url) || url.host().isEmpty()) {
        fail(url, QStringLiteral("Unsupported address."));
        return;
    }
    replyTooLarge_ = false;
    reply_ = get(url);
    deadlineTimer_->start(int(deadline_ * 1000));
    QNetworkReply* reply = reply_;
    auto bound = [this, reply](qint64 bytes) {
        if (bytes > maxPageBytes && reply_ == reply && !replyTooLarge_) {
            replyTooLarge_ = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, this,
            [reply, bound]() { bound(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()); });
    connect(reply, &QNetworkReply::downloadProgress, this, [bound](qint64 received, qint64) { bound(received); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url]() {
        reply->deleteLater();
        if (reply_ != reply)
            return; // stopped or replaced
        reply_ = nullptr;
        if (replyTooLarge_) {
            fail(url, tooLargeText());
            return;
        }
        const QNetworkReply::NetworkError error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (isTransferError(error) || !status.isValid()) {
            // The transfer timeout aborts the reply as if cancelled.
            fail(url, error == QNetworkReply::OperationCanceledError ? lateText() : reply->errorString());
            return;
        }
        const QByteArray body = reply->readAll();
        if (status.toInt() >= 400 && body.trimmed().isEmpty()) {
            // Nothing to show but the status itself.
            const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
            fail(url, reason.isEmpty() ? QStringLiteral("The server answered with status %1.").arg(status.toInt())
                                       : QStringLiteral("The server answered with status %1 (%2).").arg(status.toInt()).arg(reason));
            return;
        }
        showPage(body, reply->header(QNetworkRequest::ContentTypeHeader).toString(), reply->url());
    });
}

void UIWebView::showPage(const QByteArray& body, const QString& contentType, const QUrl& url)
{
    const bool remote = isHttp(url);
    if (!present(decode(body, contentType), contentType.startsWith(QLatin1String("text/plain")), url, remote))
        return;
    // The page stays, at the address it was found at in the end.
    history_.entries[size_t(history_.index)].url = url;
    beforeLoad_.reset();
    if (!remote || imageReplies_.isEmpty())
        deadlineTimer_->stop();
    if (delegate_)
        delegate_->webViewDidFinishLoad(this);
}

bool UIWebView::present(const QString& text, bool plain, const QUrl& baseURL, bool remote)
{
    const bool fits = plain ? textWithinLimits(text) : scanWebPage(text, pageLimits()).withinLimits;
    if (!fits) {
        deadlineTimer_->stop();
        if (!reportingFailure_) // an error page too long to show is not shown
            fail(currentURL(), QStringLiteral("The page is too complex to show."));
        return false;
    }
    auto* doc = new WebPageDocument(this, remote);
    doc->setDefaultFont(browser_->font());
    doc->setBaseUrl(baseURL);
    if (plain)
        doc->setPlainText(text);
    else
        doc->setHtml(text);
    QList<QUrl> wanted;
    if (remote) {
        // Every image is named by its network address, or by none: the
        // layout must never find a local file under a page's image name.
        struct Change {
            int position;
            int length;
            QTextImageFormat format;
        };
        std::vector<Change> changes;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                    continue;
                QTextImageFormat format = fragment.charFormat().toImageFormat();
                const QUrl target = baseURL.resolved(QUrl(format.name()));
                const bool network = isHttp(target) && !target.host().isEmpty();
                const QString name = network ? target.toString() : QString();
                if (network && !wanted.contains(target))
                    wanted.append(target);
                if (name != format.name()) {
                    format.setName(name);
                    changes.push_back({fragment.position(), fragment.length(), format});
                }
            }
        }
        QTextCursor cursor(doc);
        cursor.beginEditBlock();
        for (const Change& c : changes) {
            cursor.setPosition(c.position);
            cursor.setPosition(c.position + c.length, QTextCursor::KeepAnchor);
            cursor.setCharFormat(c.format);
        }
        cursor.endEditBlock();
    }
    WebPageDocument* old = page_;
    page_ = doc;
    browser_->setDocument(doc);
    delete old;
    for (const QUrl& url : wanted)
        fetchImage(url);
    return true;
}

void UIWebView::fail(const QUrl& url, const QString& error)
{
    if (beforeLoad_) {
        history_ = *beforeLoad_;
        beforeLoad_.reset();
    }
    failedURL_ = url;
    reportFailure(error);
}

void UIWebView::reportFailure(const QString& error)
{
    if (!delegate_)
        return;
    reportingFailure_ = true;
    delegate_->webViewDidFailLoadWithError(this, error);
    reportingFailure_ = false;
}

QVariant UIWebView::imageFor(const QUrl& url) const
{
    const auto known = images_.constFind(url);
    if (known != images_.constEnd() && !known->isNull())
        return *known;
    return placeholderImage();
}

void UIWebView::fetchImage(const QUrl& url)
{
    QNetworkReply* reply = get(url);
    imageReplies_.insert(url, reply);
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > maxPageBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url]() {
        reply->deleteLater();
        if (imageReplies_.value(url) != reply)
            return; // the page changed
        imageReplies_.remove(url);
        QImage image;
        if (reply->error() == QNetworkReply::NoError)
            image = decodeImage(reply->readAll());
        images_.insert(url, image);
        if (!image.isNull()) {
            page_->addResource(QTextDocument::ImageResource, url, image);
            if (!relayoutTimer_->isActive())
                relayoutTimer_->start();
        }
        if (imageReplies_.isEmpty()) {
            if (!reply_)
                deadlineTimer_->stop();
            if (relayoutTimer_->isActive()) {
                relayoutTimer_->stop();
                relayoutForImages();
            }
        }
    });
}

void UIWebView::relayoutForImages()
{
    if (!page_)
        return;
    // Once for all images that came meanwhile: each layout of the page costs.
    ++imageRelayouts_;
    page_->markContentsDirty(0, page_->characterCount());
    browser_->viewport()->update();
}

void UIWebView::abortImages()
{
    const auto replies = imageReplies_;
    imageReplies_.clear();
    images_.clear();
    relayoutTimer_->stop();
    for (QNetworkReply* r : replies)
        r->abort();
}

void UIWebView::deadlinePassed()
{
    const auto replies = imageReplies_;
    imageReplies_.clear();
    for (QNetworkReply* r : replies)
        r->abort();
    if (relayoutTimer_->isActive()) {
        relayoutTimer_->stop();
        relayoutForImages();
    }
    if (!reply_)
        return;
    QNetworkReply* r = reply_;
    reply_ = nullptr;
    r->abort();
    fail(currentURL(), lateText());
}

void UIWebView::navigate(int target)
{
    const Entry e = history_.entries[size_t(target)];
    if (!e.html.isNull()) {
        abandonLoad();
        if (target >= int(history_.entries.size()))
            return;
        history_.index = target;
        showText(e.html, e.url);
        return;
    }
    begin(e.url, target);
}

void UIWebView::reload()
{
    if (showingFailure_) {
        begin(failedURL_, -1); // tries the address that failed again
        return;
    }
    if (history_.index >= 0)
        navigate(history_.index);
}

void UIWebView::stopLoading()
{
    if (!reply_)
        return;
    const QUrl url = currentURL();
    abandonLoad();
    failedURL_ = url;
    // Queued, so that whoever stops and then lets go of the view (clearing
    // the delegate) is not called back; a newer load makes it moot.
    const unsigned load = loadNumber_;
    QMetaObject::invokeMethod(
        this,
        [this, load]() {
            if (load == loadNumber_)
                reportFailure(QStringLiteral("The page load was stopped."));
        },
        Qt::QueuedConnection);
}

void UIWebView::abandonLoad()
{
    deadlineTimer_->stop();
    if (beforeLoad_) {
        history_ = *beforeLoad_;
        beforeLoad_.reset();
    }
    if (!reply_)
        return;
    QNetworkReply* r = reply_;
    reply_ = nullptr;
    r->abort();
}

void UIWebView::goBack()
{
    if (!canGoBack())
        return;
    navigate(showingFailure_ ? history_.index : history_.index - 1);
}

void UIWebView::goForward()
{
    if (!canGoForward())
        return;
    navigate(history_.index + 1);
}

} // namespace quovan
