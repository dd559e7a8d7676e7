#pragma once
// Picks a date (and time): a user change sends ValueChanged; setDate does not.
#include "platform/ui/UIControl.h"
#include <QDateTime>

class QDateTimeEdit;

namespace quovan {

enum UIDatePickerMode : int {
    UIDatePickerModeTime = 0,
    UIDatePickerModeDate = 1,
    UIDatePickerModeDateAndTime = 2,
};

class UIDatePicker : public UIControl {
    Q_OBJECT
public:
    explicit UIDatePicker(const CGRect& frame = CGRect(0, 0, 320, 216));

    QDateTime date() const;
    void setDate(const QDateTime& date, bool animated = false);
    QDateTime minimumDate() const { return minimum_; }
    void setMinimumDate(const QDateTime& date);
    QDateTime maximumDate() const { return maximum_; }
    void setMaximumDate(const QDateTime& date);
    int datePickerMode() const { return mode_; }
    void setDatePickerMode(int mode);
    QDateTimeEdit* editor() const { return edit_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QDateTimeEdit* edit_;
    QDateTime minimum_, maximum_;
    int mode_ = UIDatePickerModeDateAndTime;
};

} // namespace quovan
