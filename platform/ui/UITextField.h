#pragma once
// One line of editable text with a delegate that may refuse to end editing
// and answers the return key. becomeFirstResponder on a field that is not
// on screen yet takes effect once it is shown.
//
// The keyboard type stands for the phone's pads: a number pad types ASCII
// digits only, a decimal pad digits and one decimal separator of the current
// locale. Whatever the user types, pastes or drops loses what the pad could
// not type (the first separator stays); setText is not filtered.
#include "platform/ui/UIControl.h"
#include "platform/ui/UIFont.h"

class QLineEdit;

namespace quovan {

class UITextField;

class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField* field) { return true; }
    virtual void textFieldDidBeginEditing(UITextField* field) {}
    virtual bool textFieldShouldEndEditing(UITextField* field) { return true; }
    virtual void textFieldDidEndEditing(UITextField* field) {}
    virtual bool textFieldShouldReturn(UITextField* field) { return true; }
};

enum UIKeyboardType : int {
    UIKeyboardTypeDefault = 0,
    UIKeyboardTypeNumbersAndPunctuation = 2,
    UIKeyboardTypeNumberPad = 4,
    UIKeyboardTypeDecimalPad = 8,
};

enum UITextBorderStyle : int {
    UITextBorderStyleNone = 0,
    UITextBorderStyleLine = 1,
    UITextBorderStyleBezel = 2,
    UITextBorderStyleRoundedRect = 3,
};

class UITextField : public UIControl {
    Q_OBJECT
public:
    explicit UITextField(const CGRect& frame = CGRect(0, 0, 200, 31));
    ~UITextField() override;

    QString text() const;
    void setText(const QString& text); // sends nothing
    QString placeholder() const;
    void setPlaceholder(const QString& text);
    void setTextColor(const QColor& color);
    QColor textColor() const { return color_; }
    void setFont(const UIFont& font);
    void setTextAlignment(int alignment);
    void setKeyboardType(int type);
    int keyboardType() const { return keyboardType_; }
    void setBorderStyle(int style);
    void setSecureTextEntry(bool secure);
    void setEnabled(bool enabled) override;
    UITextFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(UITextFieldDelegate* d) { delegate_ = d; }

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isEditing() const { return editing_; }
    // The return key (what pressing Enter in the field does).
    void userPressedReturn();
    QLineEdit* lineEdit() const { return edit_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void beginEditing();
    bool endEditing(bool forced);
    QLineEdit* edit_;
    class PadFilter;
    PadFilter* pad_ = nullptr;
    UITextFieldDelegate* delegate_ = nullptr;
    QColor color_ = Qt::black;
    int keyboardType_ = UIKeyboardTypeDefault;
    int border_ = UITextBorderStyleRoundedRect;
    bool editing_ = false;
    bool wantsFocus_ = false;
    bool ending_ = false;
};

} // namespace quovan
