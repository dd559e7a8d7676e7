#pragma once
// A web view for simple pages: loads a URL (http, https, file or a
// resource ":/...") or HTML text, follows links, keeps back and forward
// history, and tells its delegate when loads start, finish or fail.
// Pages are shown as rich text (no scripts run). A page from the network
// reaches only the network: its links and images never open local files,
// and its images come through the same bounded access as the page.
#include "platform/ui/UIView.h"
#include <QHash>
#include <QImage>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace quovan {

class UIWebView;

class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequest(UIWebView* webView, const QUrl& url) { return true; }
    virtual void webViewDidStartLoad(UIWebView* webView) {}
    virtual void webViewDidFinishLoad(UIWebView* webView) {}
    virtual void webViewDidFailLoadWithError(UIWebView* webView, const QString& error) {}
};

class UIWebView : public UIView {
    Q_OBJECT
public:
    explicit UIWebView(const CGRect& frame = CGRect());
    ~UIWebView() override;

    void setDelegate(UIWebViewDelegate* d) { delegate_ = d; }
    UIWebViewDelegate* delegate() const { return delegate_; }
    void loadRequest(const QUrl& url);
    void loadHTMLString(const QString& html, const QUrl& baseURL = QUrl());
    void reload();
    void stopLoading();
    void goBack();
    void goForward();
    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const { return index_ + 1 < int(history_.size()); }
    bool isLoading() const { return reply_ != nullptr; }
    QUrl currentURL() const;
    QString pageTitle() const;
    void setScalesPageToFit(bool fits) { scalesPageToFit_ = fits; }
    bool scalesPageToFit() const { return scalesPageToFit_; }
    QString shownText() const; // the page's text as shown (tests)
    // Seconds a page load may take (default 10).
    void setTimeout(double seconds) { timeout_ = seconds; }
    // The most bytes a page or one of its images may have.
    static constexpr qint64 maxPageBytes = 8 * 1024 * 1024;
    // The image of that address once fetched for the page (null before).
    QImage pageImage(const QUrl& url) const { return images_.value(url); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void start(const QUrl& url, bool addToHistory);
    void show(const QByteArray& body, const QString& contentType, const QUrl& url);
    void fail(const QString& error);
    // Ends the running load; stopLoading() reports it as a failure, a load
    // that replaces it does not.
    void abortLoad(bool report);
    void abortImages();
    bool pageIsRemote() const;
    bool isLocalAddress(const QUrl& url) const;
    QNetworkReply* get(const QUrl& url);
    friend class WebPageBrowser;
    QVariant imageFor(const QUrl& url);
    struct Entry {
        QUrl url;
        QString html; // for pages given as text
    };
    class WebPageBrowser* browser_;
    QNetworkAccessManager* network_;
    QNetworkReply* reply_ = nullptr;
    bool replyTooLarge_ = false;
    unsigned loadNumber_ = 0; // which load a queued failure belongs to
    QHash<QUrl, QImage> images_;
    QHash<QUrl, QNetworkReply*> imageReplies_;
    UIWebViewDelegate* delegate_ = nullptr;
    std::vector<Entry> history_;
    int index_ = -1;
    bool scalesPageToFit_ = false;
    double timeout_ = 10;
};

} // namespace quovan
