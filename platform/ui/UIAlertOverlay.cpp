#include "platform/ui/UIAlertOverlay.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIWindow.h"
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <deque>

namespace quovan {

namespace {
// One button of the card.
class OverlayButton : public UIView {
public:
    OverlayButton(QString title, UIAlertOverlay::ButtonRole role, bool sheet, bool bold)
        : title_(std::move(title)), role_(role), sheet_(sheet), bold_(bold)
    {
        setCursor(Qt::PointingHandCursor);
        // Tab reaches it; a click presses it without taking the keyboard
        // from a field beneath.
        setFocusPolicy(Qt::TabFocus);
    }
    QString title_;
    UIAlertOverlay::ButtonRole role_;
    bool sheet_;
    bool bold_;

protected:
    void drawRect(const CGRect& rect) override
    {
        QPainter& p = UIGraphicsGetCurrentContext()->painter();
        p.setRenderHint(QPainter::Antialiasing);
        if (sheet_ && role_ == UIAlertOverlay::ButtonRole::Cancel) {
            p.setPen(Qt::NoPen);
            p.setBrush(UIColor::whiteColor());
            p.drawRoundedRect(rect, 13, 13);
        } else {
            p.fillRect(QRectF(0, 0, rect.width(), 0.5), UIColor::separatorColor());
        }
        p.setFont(bold_ ? UIFont::boldSystemFontOfSize(sheet_ ? 20 : 17) : UIFont::systemFontOfSize(sheet_ ? 20 : 17));
        p.setPen(role_ == UIAlertOverlay::ButtonRole::Destructive ? UIColor::redColor() : UIColor::tintColor());
        p.drawText(rect.adjusted(8, 0, -8, 0), Qt::AlignCenter, QFontMetricsF(p.font()).elidedText(title_, Qt::ElideRight, rect.width() - 16));
        if (hasFocus()) {
            // Inside the margin the title keeps free.
            p.setPen(QPen(UIColor::tintColor(), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(rect.adjusted(3, 3, -3, -3), 8, 8);
        }
    }
    void focusInEvent(QFocusEvent* e) override
    {
        UIView::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        UIView::focusOutEvent(e);
        update();
    }
};
} // namespace

namespace {
struct Waiting {
    const void* key;
    std::function<void()> show, drop;
    QPointer<UIWindow> window; // the key window when it was asked for
    bool hadWindow;
};
// Never destroyed: what waits at exit stays unshown.
std::deque<Waiting>& waitingLine()
{
    static auto* line = new std::deque<Waiting>;
    return *line;
}
int shownCount = 0;
} // namespace

void UIOverlayQueue::enqueue(const void* key, std::function<void()> show, std::function<void()> drop)
{
    UIWindow* w = UIApplication::sharedApplication()->keyWindow();
    waitingLine().push_back({key, std::move(show), std::move(drop), w, w != nullptr});
    if (shownCount == 0 && waitingLine().size() == 1)
        showNext();
}

void UIOverlayQueue::withdraw(const void* key)
{
    std::erase_if(waitingLine(), [key](const Waiting& w) { return w.key == key; });
}

void UIOverlayQueue::began() { ++shownCount; }

void UIOverlayQueue::ended(bool deferred)
{
    shownCount = std::max(0, shownCount - 1);
    if (shownCount > 0 || waitingLine().empty())
        return;
    if (deferred)
        QMetaObject::invokeMethod(qApp, &UIOverlayQueue::showNext, Qt::QueuedConnection);
    else
        showNext();
}

void UIOverlayQueue::showNext()
{
    while (shownCount == 0 && !waitingLine().empty()) {
        Waiting next = std::move(waitingLine().front());
        waitingLine().pop_front();
        if (next.hadWindow && !next.window)
            next.drop();
        else
            next.show();
    }
}

UIAlertOverlay::UIAlertOverlay(Kind kind, QString title, QString message, std::vector<Button> buttons)
    : kind_(kind), title_(std::move(title)), message_(std::move(message)), buttons_(std::move(buttons)),
      guard_(this, UIOverlayInputGuard::Focus::LeaveInPlace, UIOverlayInputGuard::Level::Alert)
{
    setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addTapGestureRecognizer([this](CGPoint at) {
        if (!card_.contains(at) && onOutsideTap)
            onOutsideTap();
    });
    build();
}

void UIAlertOverlay::build()
{
    const bool sheet = kind_ == Kind::Sheet;
    const int bold = defaultButtonIndex();
    for (const Button& b : buttons_) {
        // The bold one is what Return presses on an alert.
        auto* v = new OverlayButton(b.title, b.role, sheet, sheet ? b.role == ButtonRole::Cancel : b.index == bold);
        const int index = b.index;
        QPointer<UIAlertOverlay> self(this);
        v->addTapGestureRecognizer([self, index](CGPoint) {
            if (self)
                self->press(index);
        });
        addSubview(v);
        views_.emplace_back(v, b);
    }
}

UIAlertOverlay* UIAlertOverlay::showOverlay(Kind kind, const QString& title, const QString& message, std::vector<Button> buttons,
                                     std::function<void(int)> onButton, std::function<void()> onOutsideTap)
{
    auto* overlay = new UIAlertOverlay(kind, title, message, std::move(buttons));
    overlay->onButton = std::move(onButton);
    overlay->onOutsideTap = std::move(onOutsideTap);
    overlay->present();
    return overlay;
}

void UIAlertOverlay::present()
{
    UIWindow* w = UIApplication::sharedApplication()->keyWindow();
    if (w) {
        w->addSubview(this);
        setFrame(w->bounds());
    } else {
        ownWindow_ = true;
        setFrame(UIScreen::mainScreen()->bounds());
        show();
    }
    // A window of its own is raised by the window system; the off-screen
    // platform of the tests cannot and warns.
    if (!ownWindow_ || QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();
    layoutSubviews();
    guard_.activate(w);
}

void UIAlertOverlay::dismiss()
{
    guard_.deactivate();
    hide();
    if (!ownWindow_)
        removeFromSuperview();
    deleteLater();
}

void UIAlertOverlay::press(int index)
{
    if (index >= 0 && onButton)
        onButton(index);
}

int UIAlertOverlay::defaultButtonIndex() const
{
    if (kind_ == Kind::Alert)
        return cancelButtonIndex();
    const Button* only = nullptr;
    for (const Button& b : buttons_) {
        if (b.role == ButtonRole::Cancel)
            continue;
        if (only)
            return -1;
        only = &b;
    }
    return only && only->role != ButtonRole::Destructive ? only->index : -1;
}

int UIAlertOverlay::cancelButtonIndex() const
{
    for (const Button& b : buttons_)
        if (b.role == ButtonRole::Cancel)
            return b.index;
    return buttons_.size() == 1 ? buttons_.front().index : -1;
}

int UIAlertOverlay::focusedButtonIndex() const
{
    for (const auto& [v, b] : views_)
        if (v->hasFocus())
            return b.index;
    return -1;
}

void UIAlertOverlay::keyPressEvent(QKeyEvent* event)
{
    // Nothing typed while it is up goes anywhere else.
    event->accept();
    if (event->isAutoRepeat())
        return;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (kind_ == Kind::Alert)
            press(defaultButtonIndex());
        else
            press(focusedButtonIndex() >= 0 ? focusedButtonIndex() : defaultButtonIndex());
        break;
    case Qt::Key_Space:
        press(focusedButtonIndex());
        break;
    case Qt::Key_Escape:
        if (kind_ == Kind::Sheet) {
            if (onOutsideTap)
                onOutsideTap();
        } else {
            press(cancelButtonIndex());
        }
        break;
    default:
        break;
    }
}

void UIAlertOverlay::keyReleaseEvent(QKeyEvent* event) { event->accept(); }

bool UIAlertOverlay::focusNextPrevChild(bool next) { return guard_.focusNextPrevChild(next); }

UIView* UIAlertOverlay::buttonWithTitle(const QString& title) const
{
    for (const auto& [v, b] : views_)
        if (b.title == title)
            return v;
    return nullptr;
}

void UIAlertOverlay::layoutSubviews()
{
    const CGRect b = bounds();
    const bool sheet = kind_ == Kind::Sheet;
    const double cardW = sheet ? std::min(b.width() - 16, 420.0) : 270;
    const double textW = cardW - 32;
    const QFontMetricsF tf(UIFont::boldSystemFontOfSize(sheet ? 13 : 17)), mf(UIFont::systemFontOfSize(13));
    double text = 0;
    if (!title_.isEmpty())
        text += tf.boundingRect(QRectF(0, 0, textW, 10000), Qt::TextWordWrap, title_).height();
    if (!message_.isEmpty())
        text += 4 + mf.boundingRect(QRectF(0, 0, textW, 10000), Qt::TextWordWrap, message_).height();
    textHeight_ = text > 0 ? std::ceil(text) + 36 : 0;
    const double rowH = sheet ? 57 : 44;
    int rows = 0;
    const bool sideBySide = !sheet && views_.size() == 2;
    for (const auto& [v, btn] : views_)
        if (!(sheet && btn.role == ButtonRole::Cancel))
            ++rows;
    if (sideBySide)
        rows = 1;
    const double cardH = textHeight_ + rows * rowH;
    const bool hasCancelBlock = sheet && std::any_of(views_.begin(), views_.end(), [](const auto& p) { return p.second.role == ButtonRole::Cancel; });
    const double x = (b.width() - cardW) / 2;
    const double y = sheet ? b.height() - 8 - cardH - (hasCancelBlock ? rowH + 8 : 0) : (b.height() - cardH) / 2;
    card_ = CGRect(x, y, cardW, cardH);
    double by = y + textHeight_;
    int column = 0;
    for (const auto& [v, btn] : views_) {
        if (sheet && btn.role == ButtonRole::Cancel) {
            v->setFrame(CGRect(x, b.height() - 8 - rowH, cardW, rowH));
            continue;
        }
        if (sideBySide) {
            v->setFrame(CGRect(x + column * cardW / 2, by, cardW / 2, rowH));
            ++column;
        } else {
            v->setFrame(CGRect(x, by, cardW, rowH));
            by += rowH;
        }
    }
    update();
}

void UIAlertOverlay::drawRect(const CGRect&)
{
    QPainter& p = UIGraphicsGetCurrentContext()->painter();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(UIColor::colorWithWhite(0.97, 0.98));
    p.drawRoundedRect(card_, 13, 13);
    const bool sheet = kind_ == Kind::Sheet;
    const QRectF text = card_.adjusted(16, 18, -16, 0);
    double y = text.top();
    p.setPen(sheet ? UIColor::colorWithWhite(0.45, 1) : UIColor::blackColor());
    if (!title_.isEmpty()) {
        p.setFont(UIFont::boldSystemFontOfSize(sheet ? 13 : 17));
        const QRectF r = p.boundingRect(QRectF(text.left(), y, text.width(), 10000), Qt::AlignHCenter | Qt::TextWordWrap, title_);
        p.drawText(QRectF(text.left(), y, text.width(), r.height()), Qt::AlignHCenter | Qt::TextWordWrap, title_);
        y += r.height() + 4;
    }
    if (!message_.isEmpty()) {
        p.setFont(UIFont::systemFontOfSize(13));
        p.setPen(sheet ? UIColor::colorWithWhite(0.45, 1) : UIColor::blackColor());
        p.drawText(QRectF(text.left(), y, text.width(), 10000), Qt::AlignHCenter | Qt::TextWordWrap, message_);
    }
}

} // namespace quovan
