#include "platform/ui/UIDatePicker.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/UIFont.h"
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QPainter>
#include <QSignalBlocker>

namespace quovan {

namespace {
// The date formats begin with the weekday's name, where the cursor starts;
// Qt steps nothing there, so the wheel and the arrow keys step whole days.
class DateTimeEdit : public QDateTimeEdit {
public:
    using QDateTimeEdit::QDateTimeEdit;
    void stepBy(int steps) override
    {
        if (!onWeekday()) {
            QDateTimeEdit::stepBy(steps);
            return;
        }
        const QDateTime to = dateTime().addDays(steps);
        setDateTime(std::clamp(to, minimumDateTime(), maximumDateTime()));
    }

protected:
    StepEnabled stepEnabled() const override
    {
        if (!onWeekday())
            return QDateTimeEdit::stepEnabled();
        StepEnabled e;
        if (dateTime() > minimumDateTime())
            e |= StepDownEnabled;
        if (dateTime() < maximumDateTime())
            e |= StepUpEnabled;
        return e;
    }

private:
    bool onWeekday() const { return currentSectionIndex() == 0 && displayFormat().startsWith(QLatin1String("ddd")); }
};

// The month of the calendar popup: days outside the picker's range take no
// click, so they are drawn dimmed.
class DimmingCalendar : public QCalendarWidget {
public:
    using QCalendarWidget::QCalendarWidget;

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override
    {
        if (date >= minimumDate() && date <= maximumDate()) {
            QCalendarWidget::paintCell(painter, rect, date);
            return;
        }
        painter->save();
        painter->fillRect(rect, palette().color(QPalette::Base));
        painter->setPen(palette().color(QPalette::Disabled, QPalette::Text));
        painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        painter->restore();
    }
};
} // namespace

UIDatePicker::UIDatePicker(const CGRect& frame) : UIControl(frame), edit_(new DateTimeEdit(this))
{
    setBackgroundColor(UIColor::whiteColor());
    edit_->setCalendarPopup(true);
    edit_->setCalendarWidget(new DimmingCalendar(edit_));
    edit_->setFont(UIFont::systemFontOfSize(20));
    {
        const QSignalBlocker block(edit_);
        edit_->setDateTime(Clock::now());
    }
    setDatePickerMode(UIDatePickerModeDateAndTime);
    connect(edit_, &QDateTimeEdit::dateTimeChanged, this, [this]() { sendActionsForControlEvents(UIControlEventValueChanged); });
}

QDateTime UIDatePicker::date() const { return edit_->dateTime(); }

void UIDatePicker::setDate(const QDateTime& date, bool)
{
    if (!date.isValid())
        return;
    const QSignalBlocker block(edit_);
    edit_->setDateTime(Calendar::toLocal(date));
}

void UIDatePicker::setMinimumDate(const QDateTime& date)
{
    minimum_ = date;
    const QSignalBlocker block(edit_);
    if (date.isValid())
        edit_->setMinimumDateTime(Calendar::toLocal(date));
    else
        edit_->clearMinimumDateTime();
}

void UIDatePicker::setMaximumDate(const QDateTime& date)
{
    maximum_ = date;
    const QSignalBlocker block(edit_);
    if (date.isValid())
        edit_->setMaximumDateTime(Calendar::toLocal(date));
    else
        edit_->clearMaximumDateTime();
}

void UIDatePicker::setDatePickerMode(int mode)
{
    mode_ = mode;
    const QSignalBlocker block(edit_);
    switch (mode) {
    case UIDatePickerModeTime: edit_->setDisplayFormat(QStringLiteral("HH:mm")); break;
    case UIDatePickerModeDate: edit_->setDisplayFormat(QStringLiteral("ddd d MMM yyyy")); break;
    default: edit_->setDisplayFormat(QStringLiteral("ddd d MMM yyyy  HH:mm")); break;
    }
}

void UIDatePicker::resizeEvent(QResizeEvent* event)
{
    const double h = 44;
    edit_->setGeometry(QRectF(16, std::max(0.0, (height() - h) / 2), std::max(0.0, width() - 32.0), h).toRect());
    UIControl::resizeEvent(event);
}

} // namespace quovan
