#include "platform/ui/UIWebView.h"
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextDocument>

namespace quovan {

namespace {
constexpr qint64 maxPageBytes = 8 * 1024 * 1024;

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
} // namespace

UIWebView::UIWebView(const CGRect& frame)
    : UIView(frame), browser_(new QTextBrowser(this)), network_(new QNetworkAccessManager(this))
{
    setBackgroundColor(UIColor::whiteColor());
    browser_->setFrameShape(QFrame::NoFrame);
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl target = currentURL().isValid() ? currentURL().resolved(link) : link;
        loadRequest(target);
    });
}

UIWebView::~UIWebView() { stopLoading(); }

void UIWebView::resizeEvent(QResizeEvent* event)
{
    browser_->setGeometry(rect());
    UIView::resizeEvent(event);
}

QUrl UIWebView::currentURL() const { return index_ >= 0 ? history_[size_t(index_)].url : QUrl(); }
QString UIWebView::pageTitle() const { return browser_->documentTitle(); }
QString UIWebView::shownText() const { return browser_->toPlainText(); }

void UIWebView::loadRequest(const QUrl& url)
{
    if (delegate_ && !delegate_->webViewShouldStartLoadWithRequest(this, url))
        return;
    start(url, true);
}

void UIWebView::loadHTMLString(const QString& html, const QUrl& baseURL)
{
    stopLoading();
    history_.resize(size_t(index_ + 1));
    history_.push_back({baseURL, html});
    index_ = int(history_.size()) - 1;
    if (delegate_)
        delegate_->webViewDidStartLoad(this);
    browser_->setHtml(html);
    if (delegate_)
        delegate_->webViewDidFinishLoad(this);
}

void UIWebView::start(const QUrl& url, bool addToHistory)
{
    stopLoading();
    if (addToHistory) {
        history_.resize(size_t(index_ + 1));
        history_.push_back({url, QString()});
        index_ = int(history_.size()) - 1;
    }
    if (delegate_)
        delegate_->webViewDidStartLoad(this);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("qrc") || scheme == QLatin1String("file") || url.toString().startsWith(QLatin1String(":/"))) {
        const QString path = scheme == QLatin1String("qrc") ? QLatin1Char(':') + url.path()
                             : scheme == QLatin1String("file") ? url.toLocalFile()
                                                              : url.toString();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.size() > maxPageBytes) {
            fail(QStringLiteral("The page could not be opened."));
            return;
        }
        show(f.readAll(), QString(), url);
        return;
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        fail(QStringLiteral("Unsupported address."));
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeout_ * 1000));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = network_->get(request);
    QNetworkReply* reply = reply_;
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > maxPageBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply]() {
        reply->deleteLater();
        if (reply_ != reply)
            return; // stopped
        reply_ = nullptr;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            fail(reply->errorString());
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

void UIWebView::reload()
{
    if (index_ < 0)
        return;
    const Entry e = history_[size_t(index_)];
    if (!e.html.isNull()) {
        browser_->setHtml(e.html);
        if (delegate_)
            delegate_->webViewDidFinishLoad(this);
        return;
    }
    start(e.url, false);
}

void UIWebView::stopLoading()
{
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
