#pragma once
// A web view for simple pages: loads a URL (http, https, file or a
// resource ":/...") or HTML text, follows links, keeps back and forward
// history, and tells its delegate when loads start, finish or fail.
// Pages are shown as rich text (no scripts run). A page from the network
// reaches only the network: its links and resources never open local files,
// and its images come through the same bounded access as the page. A page
// whose layout would take long (deep tables, too many elements or images)
// is refused.
#include "platform/ui/UIView.h"
#include "platform/ui/WebPageScan.h"
#include <QHash>
#include <QImage>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace quovan {

class UIWebView;

class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequest(UIWebView* webView, const QUrl& url) { return true; }
    virtual void webViewDidStartLoad(UIWebView* webView) {}
    virtual void webViewDidFinishLoad(UIWebView* webView) {}
    // A text loaded from here (the error page) stands in for the failed
    // page: it is not kept in the history.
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
    // After a failure, back returns to the page shown before it.
    bool canGoBack() const { return showingFailure_ ? history_.index >= 0 : history_.index > 0; }
    bool canGoForward() const { return history_.index + 1 < int(history_.entries.size()); }
    bool isLoading() const { return reply_ != nullptr; }
    // The page shown or loading; after a failure, the address that failed.
    QUrl currentURL() const;
    QString pageTitle() const;
    void setScalesPageToFit(bool fits) { scalesPageToFit_ = fits; }
    bool scalesPageToFit() const { return scalesPageToFit_; }
    QString shownText() const; // the page's text as shown (tests)
    // Seconds a page load may go without a byte (default 10).
    void setTimeout(double seconds) { timeout_ = seconds; }
    // Seconds a page and its images may take in all from the load's start (default 30).
    void setDeadline(double seconds) { deadline_ = seconds; }
    // The most bytes a page or one of its images may have.
    static constexpr qint64 maxPageBytes = 8 * 1024 * 1024;
    // The most pixels an image of a page may decode to.
    static constexpr qint64 maxImagePixels = 4096 * 4096;
    static const WebPageLimits& pageLimits();
    // The image of that address once fetched for the page (null before).
    QImage pageImage(const QUrl& url) const { return images_.value(url); }
    int imagesLoading() const { return int(imageReplies_.size()); }
    // Times the shown page was laid out again for images that came.
    int imageRelayouts() const { return imageRelayouts_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class WebPageDocument;
    struct Entry {
        QUrl url;
        QString html; // for pages given as text
    };
    struct History {
        std::vector<Entry> entries;
        int index = -1;
    };
    // Starts a load of url, as a new history entry (target < 0) or of the entry at target.
    void begin(const QUrl& url, int target);
    void navigate(int target);
    void showText(const QString& html, const QUrl& baseURL);
    void showPage(const QByteArray& body, const QString& contentType, const QUrl& url);
    // Shows a built page; false (and a failure) when it is too costly to lay out.
    bool present(const QString& text, bool plain, const QUrl& baseURL, bool remote);
    void fail(const QUrl& url, const QString& error);
    void reportFailure(const QString& error);
    // Ends the running load without a report; the history is as before it.
    void abandonLoad();
    void abortImages();
    void fetchImage(const QUrl& url);
    void relayoutForImages();
    void deadlinePassed();
    QNetworkReply* get(const QUrl& url);
    QVariant imageFor(const QUrl& url) const;
    class WebPageBrowser* browser_;
    class WebPageDocument* page_ = nullptr;
    QNetworkAccessManager* network_;
    QNetworkReply* reply_ = nullptr;
    bool replyTooLarge_ = false;
    unsigned loadNumber_ = 0; // which load a queued failure belongs to
    QHash<QUrl, QImage> images_;
    QHash<QUrl, QNetworkReply*> imageReplies_;
    QTimer* relayoutTimer_;
    QTimer* deadlineTimer_;
    int imageRelayouts_ = 0;
    UIWebViewDelegate* delegate_ = nullptr;
    History history_;
    std::optional<History> beforeLoad_; // while a load runs
    bool reportingFailure_ = false;
    bool showingFailure_ = false;
    QUrl failedURL_;
    bool scalesPageToFit_ = false;
    double timeout_ = 10;
    double deadline_ = 30;
};

} // namespace quovan
