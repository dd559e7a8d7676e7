#include "toolkit/ui/VazWebView.h"

#include "platform/foundation/TextFormat.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImage.h"
#include "toolkit/ui/UIToolbarAdditions.h"
#include <QTextBoundaryFinder>

namespace quovan {

std::shared_ptr<VazWebView> VazWebView::initWithURL(const QUrl& url)
{
    std::shared_ptr<VazWebView> browser(new VazWebView());
    browser->requestURL_ = url;
    return browser;
}

std::shared_ptr<VazWebView> VazWebView::initWithHTMLString(const QString& html)
{
    std::shared_ptr<VazWebView> browser(new VazWebView());
    browser->htmlStr_ = html;
    browser->fromText_ = true;
    return browser;
}

VazWebView::~VazWebView()
{
    if (myWebView_)
        myWebView_->setDelegate(nullptr);
}

QString VazWebView::shortTitle(const QString& title)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, title);
    int characters = 0;
    while (finder.toNextBoundary() >= 0) {
        if (++characters == 20) {
            const qsizetype end = finder.position();
            return end < title.size() ? title.left(end) : title;
        }
    }
    return title;
}

QString VazWebView::errorPage(const QString& description)
{
    // The description may quote the server or the address: shown as text, never as markup.
    return QStringLiteral("<html><center><font size=+5 color='red'>An error occurred:<br>%1</font></center></html>")
        .arg(htmlEscaped(description));
}

void VazWebView::viewDidLoad()
{
    UIViewController::viewDidLoad();
    cancelButton_ = UIBarButtonItem::withSystemItem(UIBarButtonSystemItemCancel);
    cancelButton_->setTarget(this, &VazWebView::cancel);
    titleItem_ = UIBarButtonItem::withTitle(QString(), UIBarButtonItemStylePlain);
    // One flexible space serves both bars.
    auto space = UIBarButtonItem::withSystemItem(UIBarButtonSystemItemFlexibleSpace);
    spinner_ = new UIActivityIndicatorView(UIActivityIndicatorViewStyleGray);
    auto spinnerItem = UIBarButtonItem::withCustomView(spinner_);

    const CGRect b = view()->bounds();
    statusbar_ = new UIToolbar(CGRect(b.x(), b.y(), b.width(), 44));
    statusbar_->setItems({cancelButton_, space, titleItem_, space, spinnerItem}, false);
    statusbar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    view()->addSubview(statusbar_);
    statusbar_->sizeToFit();
    const double h = statusbar_->frame().height();

    myWebView_ = new UIWebView(CGRect(b.x(), b.y() + statusbar_->frame().y() + h, b.width(), b.height() - 2 * h));
    myWebView_->setBackgroundColor(UIColor::whiteColor());
    myWebView_->setScalesPageToFit(scalesPageToFit_);
    myWebView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    myWebView_->setDelegate(this);
    view()->addSubview(myWebView_);

    if (!bHideToolbar) {
        backButton_ = UIBarButtonItem::withImage(UIImage::imageNamed(QStringLiteral("htmlBack.png")), UIBarButtonItemStylePlain);
        backButton_->setTarget(this, &VazWebView::backAction);
        backButton_->setEnabled(false);
        forwardButton_ =
            UIBarButtonItem::withImage(UIImage::imageNamed(QStringLiteral("htmlForward.png")), UIBarButtonItemStylePlain);
        forwardButton_->setTarget(this, &VazWebView::forwardAction);
        forwardButton_->setEnabled(false);
        refreshButton_ = UIBarButtonItem::withSystemItem(UIBarButtonSystemItemRefresh);
        refreshButton_->setTarget(this, &VazWebView::refreshAction);
        stopButton_ = UIBarButtonItem::withSystemItem(UIBarButtonSystemItemStop);
        stopButton_->setTarget(this, &VazWebView::stopAction);
        actionButton_ = UIBarButtonItem::withSystemItem(UIBarButtonSystemItemAction);
        actionButton_->setTarget(this, &VazWebView::shareAction);
        const CGRect v = view()->bounds();
        toolbar_ = new UIToolbar(CGRect(v.x(), v.height() - h, v.width(), h));
        toolbar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
        toolbar_->setItems({backButton_, space, forwardButton_, space, refreshButton_, space, actionButton_}, false);
        view()->addSubview(toolbar_);
    }

    if (fromText_)
        myWebView_->loadHTMLString(htmlStr_, QUrl());
    else
        myWebView_->loadRequest(requestURL_);
}

void VazWebView::backAction(UIBarButtonItem*)
{
    if (myWebView_)
        myWebView_->goBack();
}

void VazWebView::forwardAction(UIBarButtonItem*)
{
    if (myWebView_)
        myWebView_->goForward();
}

void VazWebView::refreshAction(UIBarButtonItem*)
{
    if (myWebView_)
        myWebView_->reload();
}

void VazWebView::stopAction(UIBarButtonItem*)
{
    if (myWebView_)
        myWebView_->stopLoading();
}

void VazWebView::shareAction(UIBarButtonItem*)
{
    auto sheet = UIActionSheet::make(QString(), sharedAs<UIActionSheetDelegate>(), localizedString(QStringLiteral("Cancel")),
                                     QString(), {localizedString(QStringLiteral("Open in Browser"))});
    sheet->showInView(view());
}

void VazWebView::actionSheetClickedButtonAtIndex(UIActionSheet*, int buttonIndex)
{
    if (buttonIndex == 0 && myWebView_)
        UIApplication::sharedApplication()->openURL(myWebView_->currentURL());
}

void VazWebView::cancel(UIBarButtonItem*)
{
    if (myWebView_) {
        myWebView_->stopLoading();
        myWebView_->setDelegate(nullptr);
    }
    dismissViewControllerAnimated(true);
}

void VazWebView::updateHistoryButtons()
{
    if (backButton_)
        backButton_->setEnabled(myWebView_->canGoBack());
    if (forwardButton_)
        forwardButton_->setEnabled(myWebView_->canGoForward());
}

void VazWebView::showTitle(const QString& title)
{
    titleItem_->setTitle(title);
    // The bar measures its items when it lays them out.
    if (statusbar_)
        statusbar_->layoutSubviews();
}

void VazWebView::webViewDidStartLoad(UIWebView*)
{
    showTitle(localizedString(QStringLiteral("Loading...")));
    spinner_->startAnimating();
    replaceToolbarItem(toolbar_, refreshButton_, stopButton_);
    updateHistoryButtons();
}

void VazWebView::webViewDidFinishLoad(UIWebView* webView)
{
    showTitle(shortTitle(webView->pageTitle()));
    spinner_->stopAnimating();
    replaceToolbarItem(toolbar_, stopButton_, refreshButton_);
    updateHistoryButtons();
}

void VazWebView::webViewDidFailLoadWithError(UIWebView* webView, const QString& error)
{
    showTitle(QString());
    spinner_->stopAnimating();
    webView->loadHTMLString(errorPage(error), QUrl());
}

} // namespace quovan
