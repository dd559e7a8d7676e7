#pragma once
// The in-app browser: one page in a web view between a top bar (Cancel, the
// page title, a spinner) and a bottom bar (back, forward, refresh or stop,
// and an action that hands the page to the user's browser).
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIToolbar.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWebView.h"
#include <QPointer>
#include <QUrl>

namespace quovan {

class VazWebView : public UIViewController, public UIWebViewDelegate, public UIActionSheetDelegate {
    Q_OBJECT
public:
    // A page from an address, or one from a text (loaded without a base address).
    static std::shared_ptr<VazWebView> initWithURL(const QUrl& url);
    static std::shared_ptr<VazWebView> initWithHTMLString(const QString& html);
    ~VazWebView() override;

    // Both act only when set before the view loads.
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool fits) { scalesPageToFit_ = fits; }
    bool bHideToolbar = false;

    void backAction(UIBarButtonItem* sender = nullptr);
    void forwardAction(UIBarButtonItem* sender = nullptr);
    void refreshAction(UIBarButtonItem* sender = nullptr);
    void stopAction(UIBarButtonItem* sender = nullptr);
    void shareAction(UIBarButtonItem* sender = nullptr);
    void cancel(UIBarButtonItem* sender = nullptr);

    bool shouldAutorotateToInterfaceOrientation(int) override { return true; }
    int supportedInterfaceOrientations() override { return 30; }
    bool shouldAutorotate() override { return true; }
    bool prefersStatusBarHidden() const { return true; }
    void viewDidLoad() override;

    void actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex) override;
    void webViewDidStartLoad(UIWebView* webView) override;
    void webViewDidFinishLoad(UIWebView* webView) override;
    void webViewDidFailLoadWithError(UIWebView* webView, const QString& error) override;

    // A document title as the bar shows it: longer than 19 characters, its
    // first 20 (whole characters, never half of one).
    static QString shortTitle(const QString& title);
    // The page shown for a failed load.
    static QString errorPage(const QString& description);

    QUrl requestURL() const { return requestURL_; }
    QString htmlString() const { return htmlStr_; }
    UIToolbar* statusbar() const { return statusbar_; }
    UIToolbar* toolbar() const { return toolbar_; }
    UIWebView* webView() const { return myWebView_; }
    UIBarButtonItemPtr titleItem() const { return titleItem_; }
    UIBarButtonItemPtr cancelButton() const { return cancelButton_; }
    UIBarButtonItemPtr backButton() const { return backButton_; }
    UIBarButtonItemPtr forwardButton() const { return forwardButton_; }
    UIBarButtonItemPtr refreshButton() const { return refreshButton_; }
    UIBarButtonItemPtr stopButton() const { return stopButton_; }
    UIBarButtonItemPtr actionButton() const { return actionButton_; }
    UIActivityIndicatorView* spinner() const { return spinner_; }

private:
    VazWebView() = default;
    void updateHistoryButtons();
    void showTitle(const QString& title);

    QUrl requestURL_;
    QString htmlStr_;
    bool fromText_ = false;
    QPointer<UIToolbar> statusbar_;
    QPointer<UIToolbar> toolbar_;
    QPointer<UIWebView> myWebView_;
    UIBarButtonItemPtr titleItem_;
    UIBarButtonItemPtr cancelButton_;
    UIBarButtonItemPtr backButton_;
    UIBarButtonItemPtr forwardButton_;
    UIBarButtonItemPtr refreshButton_;
    UIBarButtonItemPtr stopButton_;
    UIBarButtonItemPtr actionButton_;
    QPointer<UIActivityIndicatorView> spinner_;
    bool scalesPageToFit_ = false;
};

} // namespace quovan
