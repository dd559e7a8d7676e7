#include "platform/ui/UIWebView.h"
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextDocument>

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

// Errors below the content range are the transfer's own (refused, timed out,
// too many redirects...); from there on the server answered with a page.
bool isTransferError(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

QString tooLargeText() { return QStringLiteral("The page is larger than 8 MiB."); }
} // namespace

// The page's resources come from the web view, which knows where the page is from.
class WebPageBrowser : public QTextBrowser {
public:
    WebPageBrowser(UIWebView* owner) : QTextBrowser(owner), owner_(owner) {}
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (!owner_->pageIsRemote())
            return QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::ImageResource)
            return QVariant();
        return owner_->imageFor(document()->baseUrl().resolved(name));
    }

private:
    UIWebView* owner_;
};

UIWebView::UIWebView(const CGRect& frame)
    : UIView(frame), browser_(new WebPageBrowser(this)), network_(new QNetworkAccessManager(this))
{
    setBackgroundColor(UIColor::whiteColor());
    browser_->setFrameShape(QFrame::NoFrame);
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl target = currentURL().isValid() ? currentURL().resolved(link) : link;
        if (pageIsRemote() && isLocalAddress(target)) {
            fail(QStringLiteral("A page from the network cannot open local files."));
            return;
        }
        loadRequest(target);
    });
}

UIWebView::~UIWebView()
{
    abortLoad(false);
    abortImages();
}

void UIWebView::resizeEvent(QResizeEvent* event)
{
    browser_->setGeometry(rect());
    UIView::resizeEvent(event);
}

QUrl UIWebView::currentURL() const { return index_ >= 0 ? history_[size_t(index_)].url : QUrl(); }
QString UIWebView::pageTitle() const { return browser_->documentTitle(); }
QString UIWebView::shownText() const { return browser_->toPlainText(); }

bool UIWebView::pageIsRemote() const
{
    return index_ >= 0 && history_[size_t(index_)].html.isNull() && isHttp(currentURL());
}

bool UIWebView::isLocalAddress(const QUrl& url) const
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("file") || scheme == QLatin1String("qrc") || url.toString().startsWith(QLatin1String(":/"));
}

void UIWebView::loadRequest(const QUrl& url)
{
    if (delegate_ && !delegate_->webViewShouldStartLoadWithRequest(this, url))
        return;
    start(url, true);
}

void UIWebView::loadHTMLString(const QString& html, const QUrl& baseURL)
{
    abortLoad(false);
    abortImages();
    ++loadNumber_;
    history_.resize(size_t(index_ + 1));
    history_.push_back({baseURL, html});
    index_ = int(history_.size()) - 1;
    if (delegate_)
        delegate_->webViewDidStartLoad(this);
    browser_->document()->setBaseUrl(baseURL);
    browser_->setHtml(html);
    if (delegate_)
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

void UIWebView::start(const QUrl& url, bool addToHistory)
{
    abortLoad(false);
    abortImages();
    ++loadNumber_;
    if (addToHistory) {
        history_.resize(size_t(index_ + 1));
        history_.push_back({url, QString()});
        index_ = int(history_.size()) - 1;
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
            fail(QStringLiteral("The page could not be opened."));
            return;
        }
        if (f.size() > maxPageBytes) {
            fail(tooLargeText());
            return;
        }
        show(f.readAll(), QString(), url);
        return;
    }
    if (!isHttp(url) || url.host().isEmpty()) {
        fail(QStringLiteral("Unsupported address."));
        return;
    }
    replyTooLarge_ = false;
    reply_ = get(url);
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
    connect(reply, &QNetworkReply::finished, this, [this, reply]() {
        reply->deleteLater();
        if (reply_ != reply)
            return; // stopped or replaced
        reply_ = nullptr;
        if (replyTooLarge_) {
            fail(tooLargeText());
            return;
        }
        const QNetworkReply::NetworkError error = reply->error();
        if (isTransferError(error) || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            // The transfer timeout aborts the reply as if cancelled.
            fail(error == QNetworkReply::OperationCanceledError ? QStringLiteral("The server did not answer in time.")
                                                                 : reply->errorString());
            return;
        }
        show(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString(), reply->url());
    });
}

void UIWebView::show(const QByteArray& body, const QString& contentType, const QUrl& url)
{
    const QString text = decode(body, contentType);
    browser_->document()->setBaseUrl(url);
    if (contentType.startsWith(QLatin1String("text/plain")))
        browser_->setPlainText(text);
    else
        browser_->setHtml(text);
    if (delegate_)
        delegate_->webViewDidFinishLoad(this);
}

void UIWebView::fail(const QString& error)
{
    if (delegate_)
        delegate_->webViewDidFailLoadWithError(this, error);
}

QVariant UIWebView::imageFor(const QUrl& url)
{
    const auto known = images_.constFind(url);
    if (known != images_.constEnd())
        return known->isNull() ? QVariant() : QVariant(*known);
    if (!isHttp(url) || imageReplies_.contains(url))
        return QVariant();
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
            image.loadFromData(reply->readAll());
        images_.insert(url, image); // a null image: not asked for again on this page
        if (!image.isNull()) {
            // Lay the page out again, now with the picture's size.
            QTextDocument* doc = browser_->document();
            doc->addResource(QTextDocument::ImageResource, url, image);
            doc->markContentsDirty(0, doc->characterCount());
            browser_->viewport()->update();
        }
    });
    return QVariant();
}

void UIWebView::abortImages()
{
    const auto replies = imageReplies_;
    imageReplies_.clear();
    images_.clear();
    for (QNetworkReply* r : replies)
        r->abort();
}

void UIWebView::reload()
{
    if (index_ < 0)
        return;
    const Entry e = history_[size_t(index_)];
    if (!e.html.isNull()) {
        abortLoad(false);
        abortImages();
        ++loadNumber_;
        if (delegate_)
            delegate_->webViewDidStartLoad(this);
        browser_->document()->setBaseUrl(e.url);
        browser_->setHtml(e.html);
        if (delegate_)
            delegate_->webViewDidFinishLoad(this);
        return;
    }
    start(e.url, false);
}

void UIWebView::stopLoading() { abortLoad(true); }

void UIWebView::abortLoad(bool report)
{
    if (!reply_)
        return;
    QNetworkReply* r = reply_;
    reply_ = nullptr;
    r->abort();
    if (!report)
        return;
    // Queued, so that whoever stops and then lets go of the view (clearing
    // the delegate) is not called back; a newer load makes it moot.
    const unsigned load = loadNumber_;
    QMetaObject::invokeMethod(
        this,
        [this, load]() {
            if (load == loadNumber_)
                fail(QStringLiteral("The page load was stopped."));
        },
        Qt::QueuedConnection);
}

void UIWebView::goBack()
{
    if (!canGoBack())
        return;
    --index_;
    reload();
}

void UIWebView::goForward()
{
    if (!canGoForward())
        return;
    ++index_;
    reload();
}

} // namespace quovan
