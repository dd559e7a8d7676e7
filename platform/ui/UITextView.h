#pragma once
// Several lines of text, editable or not.
#include "platform/ui/UIFont.h"
#include "platform/ui/UIView.h"

class QPlainTextEdit;

namespace quovan {

class UITextView : public UIView {
    Q_OBJECT
public:
    explicit UITextView(const CGRect& frame = CGRect());
    QString text() const;
    void setText(const QString& text);
    bool isEditable() const;
    void setEditable(bool editable);
    void setFont(const UIFont& font);
    void setTextColor(const QColor& color);
    bool canBecomeFirstResponder() const override { return isEditable(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    QPlainTextEdit* editor() const { return edit_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* edit_;
};

} // namespace quovan
