#include "platform/ui/UITextField.h"
#include "platform/ui/UIKeyboard.h"
#include <QEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QValidator>

namespace quovan {

// Compares each new text with the one the field held before, so that only
// what was just put in is filtered, wherever it came from (keys, paste, drop,
// input method).
class UITextField::PadFilter : public QValidator {
public:
    PadFilter(int type, const QString& current, QObject* parent) : QValidator(parent), type_(type), held_(current) {}

    State validate(QString& input, int& pos) const override
    {
        if (!passThrough)
            input = filter(input, pos);
        held_ = input;
        return Acceptable;
    }
    bool passThrough = false;

private:
    QString filter(const QString& input, int& pos) const
    {
        const qsizetype common = std::min(held_.size(), input.size());
        // The changed stretch ends at the cursor where it can.
        qsizetype suffix = 0;
        while (suffix < common && held_[held_.size() - 1 - suffix] == input[input.size() - 1 - suffix])
            ++suffix;
        if (pos >= 0 && pos <= input.size())
            suffix = std::min(suffix, input.size() - pos);
        qsizetype prefix = 0;
        while (prefix < common - suffix && held_[prefix] == input[prefix])
            ++prefix;
        const QString inserted = input.mid(prefix, input.size() - prefix - suffix);
        if (inserted.isEmpty())
            return input;
        const QString separator = type_ == UIKeyboardTypeDecimalPad ? QLocale().decimalPoint() : QString();
        bool haveSeparator = !separator.isEmpty() && (input.left(prefix).contains(separator) || input.right(suffix).contains(separator));
        QString kept;
        for (qsizetype i = 0; i < inserted.size();) {
            const QChar c = inserted[i];
            if (c >= u'0' && c <= u'9') {
                kept += c;
                ++i;
            } else if (!separator.isEmpty() && !haveSeparator && QStringView(inserted).mid(i).startsWith(separator)) {
                kept += separator;
                haveSeparator = true;
                i += separator.size();
            } else {
                ++i;
            }
        }
        pos = int(prefix + kept.size());
        return input.left(prefix) + kept + input.right(suffix);
    }

    int type_;
    mutable QString held_;
};

UITextField::UITextField(const CGRect& frame) : UIControl(frame), edit_(new QLineEdit(this))
{
    edit_->setFrame(false);
    edit_->setFont(UIFont::systemFontOfSize(17));
    edit_->installEventFilter(this);
    // The keyboard goes to the editor, also when the field itself is given the focus.
    setFocusProxy(edit_);
    setBorderStyle(UITextBorderStyleRoundedRect);
    setTextColor(Qt::black);
    connect(edit_, &QLineEdit::textEdited, this, [this]() { sendActionsForControlEvents(UIControlEventEditingChanged); });
    connect(edit_, &QLineEdit::returnPressed, this, [this]() { userPressedReturn(); });
}

UITextField::~UITextField()
{
    // A field that goes away while editing takes its keyboard with it.
    if (editing_)
        UIKeyboard::shared()->inputDidEndEditing(this);
}

QString UITextField::text() const { return edit_->text(); }

void UITextField::setText(const QString& text)
{
    const QSignalBlocker block(edit_);
    if (pad_)
        pad_->passThrough = true;
    edit_->setText(text);
    if (pad_)
        pad_->passThrough = false;
}

void UITextField::setKeyboardType(int type)
{
    keyboardType_ = type;
    const bool pad = type == UIKeyboardTypeNumberPad || type == UIKeyboardTypeDecimalPad;
    edit_->setValidator(nullptr);
    delete pad_;
    pad_ = pad ? new PadFilter(type, edit_->text(), this) : nullptr;
    edit_->setValidator(pad_);
}

QString UITextField::placeholder() const { return edit_->placeholderText(); }
void UITextField::setPlaceholder(const QString& text) { edit_->setPlaceholderText(text); }

void UITextField::setTextColor(const QColor& color)
{
    color_ = color;
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Text, color);
    pal.setColor(QPalette::Base, Qt::transparent);
    edit_->setPalette(pal);
}

void UITextField::setFont(const UIFont& font) { edit_->setFont(font); }

void UITextField::setTextAlignment(int alignment)
{
    const Qt::Alignment h = alignment == NSTextAlignmentCenter  ? Qt::AlignHCenter
                            : alignment == NSTextAlignmentRight ? Qt::AlignRight
                                                                : Qt::AlignLeft;
    edit_->setAlignment(h | Qt::AlignVCenter);
}

void UITextField::setBorderStyle(int style)
{
    border_ = style;
    layer()->setBorderWidth(style == UITextBorderStyleNone ? 0 : 1);
    layer()->setBorderColor(UIColor::separatorColor());
    layer()->setCornerRadius(style == UITextBorderStyleRoundedRect ? 6 : 0);
    setBackgroundColor(style == UITextBorderStyleNone ? UIColor::clearColor() : UIColor::whiteColor());
}

void UITextField::setSecureTextEntry(bool secure) { edit_->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal); }

void UITextField::setEnabled(bool enabled)
{
    UIControl::setEnabled(enabled);
    edit_->setEnabled(enabled);
}

void UITextField::resizeEvent(QResizeEvent* event)
{
    const double inset = border_ == UITextBorderStyleNone ? 0 : 7;
    edit_->setGeometry(QRectF(inset, 0, std::max(0.0, width() - 2 * inset), height()).toRect());
    UIControl::resizeEvent(event);
}

void UITextField::showEvent(QShowEvent* event)
{
    UIControl::showEvent(event);
    if (wantsFocus_) {
        QPointer<UITextField> self(this);
        QTimer::singleShot(0, this, [self]() {
            if (self && self->wantsFocus_ && self->isVisible())
                self->becomeFirstResponder();
        });
    }
}

bool UITextField::becomeFirstResponder()
{
    if (!isEnabled())
        return false;
    if (!isVisible()) {
        wantsFocus_ = true; // once shown
        return true;
    }
    wantsFocus_ = false;
    if (editing_)
        return true;
    if (delegate_ && !delegate_->textFieldShouldBeginEditing(this))
        return false;
    if (!UIControl::becomeFirstResponder())
        return false;
    beginEditing();
    edit_->setFocus(Qt::OtherFocusReason);
    return true;
}

void UITextField::beginEditing()
{
    if (editing_)
        return;
    editing_ = true;
    UIKeyboard::shared()->inputDidBeginEditing(this);
    if (delegate_)
        delegate_->textFieldDidBeginEditing(this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
}

bool UITextField::endEditing(bool forced)
{
    if (!editing_)
        return true;
    if (!forced && delegate_ && !delegate_->textFieldShouldEndEditing(this))
        return false;
    editing_ = false;
    ending_ = true;
    UIControl::resignFirstResponder();
    if (edit_->hasFocus())
        edit_->clearFocus();
    ending_ = false;
    UIKeyboard::shared()->inputDidEndEditing(this);
    if (delegate_)
        delegate_->textFieldDidEndEditing(this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    return true;
}

bool UITextField::resignFirstResponder()
{
    wantsFocus_ = false;
    return endEditing(false);
}

void UITextField::userPressedReturn()
{
    const bool ok = !delegate_ || delegate_->textFieldShouldReturn(this);
    if (ok)
        sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
}

bool UITextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && !ending_) {
        if (event->type() == QEvent::FocusIn && !editing_) {
            // Made first responder by code: asked and answered already.
            if (isFirstResponder()) {
                beginEditing();
                return UIControl::eventFilter(watched, event);
            }
            if ((delegate_ && !delegate_->textFieldShouldBeginEditing(this)) || !UIControl::becomeFirstResponder()) {
                QMetaObject::invokeMethod(edit_, [e = edit_]() { e->clearFocus(); }, Qt::QueuedConnection);
                return false;
            }
            beginEditing();
        } else if (event->type() == QEvent::FocusOut && editing_) {
            if (!endEditing(false)) {
                // The delegate keeps the field editing: take the focus back.
                QMetaObject::invokeMethod(edit_, [e = edit_]() { e->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
            }
        }
    }
    return UIControl::eventFilter(watched, event);
}

} // namespace quovan
