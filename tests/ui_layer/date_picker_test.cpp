// The date picker's month: days outside its range are drawn dimmed.
#include "platform/ui/UIKit.h"
#include "tests/support/ScreenTest.h"
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QTableView>
#include <gtest/gtest.h>

namespace quovan {
namespace {

// The darkest grey level inside the cell of the month that shows this day.
int darkestInDayCell(QCalendarWidget* calendar, const QImage& shot, int day)
{
    // A result of -1 means that there is no month grid or that no cell shows the day, so callers
    // rule it out before they compare grey levels.
    auto* view = calendar->findChild<QTableView*>();
    if (!view)
        return -1;
    QAbstractItemModel* model = view->model();
    // Row 0 and column 0 hold the grid's headings, where a week number could be taken for a day.
    for (int row = 1; row < model->rowCount(); ++row)
        for (int col = 1; col < model->columnCount(); ++col) {
            const QModelIndex i = model->index(row, col);
            if (model->data(i).toInt() != day)
                continue;
            // visualRect() counts from the viewport while the picture shows the whole calendar, so
            // the cell is shifted by the viewport's place in it.
            const QRect r = view->visualRect(i).translated(view->viewport()->mapTo(calendar, QPoint(0, 0)));
            int darkest = 255;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (shot.rect().contains(x, y))
                        darkest = std::min(darkest, qGray(shot.pixel(x, y)));
            return darkest;
        }
    return -1;
}

TEST(DatePicker, DaysBeforeTheMinimumAreDrawnDimmed)
{
    UIDatePicker picker;
    picker.setDatePickerMode(UIDatePickerModeDate);
    const QDateTime min(QDate(2027, 1, 15), QTime(9, 0));
    picker.setDate(QDateTime(QDate(2027, 1, 16), QTime(9, 0)));
    picker.setMinimumDate(min);
    QCalendarWidget* calendar = picker.editor()->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    // The selection sits on the 16th, which keeps its highlight off both measured cells.
    calendar->setSelectedDate(QDate(2027, 1, 16));
    calendar->resize(320, 240);
    const QImage shot = grabView(calendar);
    saveScreenshotIfAsked(shot, QStringLiteral("date_picker_month"));
    // Days 12 and 20 show once in January 2027's grid.
    const int before = darkestInDayCell(calendar, shot, 12), after = darkestInDayCell(calendar, shot, 20);
    ASSERT_GE(before, 0);
    ASSERT_GE(after, 0);
    EXPECT_LT(after, 80) << "a day that can be chosen is drawn dark";
    // The margin is relative: if the 20th measures 40, the 12th must come out above 100.
    EXPECT_GT(before, after + 60) << "one before the minimum is drawn much lighter";
    // The minimum is 9:00 on the 15th, and its time of day must not push the calendar's first day
    // to the 16th.
    EXPECT_FALSE(calendar->minimumDate() > QDate(2027, 1, 15)) << "the 15th itself can be chosen";
}

} // namespace
} // namespace quovan
