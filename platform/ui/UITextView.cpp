#include "platform/ui/UITextView.h"
#include "platform/ui/UIKeyboard.h"
#include <QEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace quovan {

UITextView::UITextView(const CGRect& frame) : UIView(frame), edit_(new QPlainTextEdit(this))
{
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setFont(UIFont::systemFontOfSize(17));
    edit_->installEventFilter(this);
    setBackgroundColor(UIColor::whiteColor());
}

QString UITextView::text() const { return edit_->toPlainText(); }

void UITextView::setText(const QString& text)
{
    const QSignalBlocker block(edit_);
    edit_->setPlainText(text);
}

bool UITextView::isEditable() const { return !edit_->isReadOnly(); }
void UITextView::setEditable(bool editable)
{
    // A read-only text takes no keyboard: keys go on to the screen around it.
    edit_->setReadOnly(!editable);
    edit_->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
}
void UITextView::setFont(const UIFont& font) { edit_->setFont(font); }

void UITextView::setTextColor(const QColor& color)
{
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Text, color);
    edit_->setPalette(pal);
}

bool UITextView::becomeFirstResponder()
{
    if (!UIView::becomeFirstResponder())
        return false;
    edit_->setFocus(Qt::OtherFocusReason);
    UIKeyboard::shared()->inputDidBeginEditing(this);
    return true;
}

bool UITextView::resignFirstResponder()
{
    const bool was = isFirstResponder();
    UIView::resignFirstResponder();
    if (was) {
        edit_->clearFocus();
        UIKeyboard::shared()->inputDidEndEditing(this);
    }
    return true;
}

void UITextView::resizeEvent(QResizeEvent* event)
{
    edit_->setGeometry(rect());
    UIView::resizeEvent(event);
}

bool UITextView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && isEditable()) {
        if (event->type() == QEvent::FocusIn && !isFirstResponder())
            becomeFirstResponder();
        else if (event->type() == QEvent::FocusOut && isFirstResponder())
            resignFirstResponder();
    }
    return UIView::eventFilter(watched, event);
}

} // namespace quovan
