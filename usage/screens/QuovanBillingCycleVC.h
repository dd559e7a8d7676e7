#pragma once
// When one interface's billing cycle begins: on a day of the month, a day of
// the week, or as a custom cycle of 1 to 500 days of which today is a given
// day. Editing the cellular cycle offers to give Wi-Fi the same one.
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UIRootTable.h"
#include "platform/ui/UITextField.h"
#include "usage/screens/QuovanIfaEditorVC.h"
#include <QPointer>
#include <memory>

namespace quovan {

enum BillCycleMode : int { BillCycleMonthDay = 0, BillCycleWeekday = 1, BillCycleCustomDays = 2 };

// The header row: the mode control and the instruction.
class BillingHeaderCell : public UITableViewCell {
    Q_OBJECT
public:
    BillingHeaderCell(int style, const QString& reuseIdentifier);
    UISegmentedControl* seg() const { return seg_; }
    UILabel* instructionLabel() const { return label_; }
    void layoutSubviews() override;

private:
    QPointer<UISegmentedControl> seg_;
    QPointer<UILabel> label_;
};

// A custom-cycle row with its number field.
class CustomCycleCell : public UITableViewCell {
    Q_OBJECT
public:
    CustomCycleCell(int style, const QString& reuseIdentifier);
    UITextField* textField() const { return field_; }
    UILabel* captionLabel() const { return caption_; }
    void layoutSubviews() override;

private:
    QPointer<UITextField> field_;
    QPointer<UILabel> caption_;
};

class QuovanBillingCycleVC : public QuovanIfaEditorVC,
                             public UITableViewDataSource,
                             public UITableViewDelegate,
                             public UIPickerViewDataSource,
                             public UIPickerViewDelegate,
                             public UITextFieldDelegate,
                             public UIActionSheetDelegate {
    Q_OBJECT
public:
    QuovanBillingCycleVC();
    ~QuovanBillingCycleVC() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;
    bool saveAction(QObject* sender) override;
    void displayHelpDialog();

    static QString stringForDay(int day);
    static QString weekdayName(int dayOfWeek); // 1 Sunday ... 7 Saturday

    int numberOfRowsInSection(UITableView* table, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* table, const NSIndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView* table, const NSIndexPath& indexPath) override;
    UIView* viewForFooterInSection(UITableView* table, int section) override;
    int numberOfRowsInComponent(UIPickerView* picker, int component) override;
    QString titleForRow(UIPickerView* picker, int row, int component) override;
    double rowHeightForComponent(UIPickerView* picker, int component) override { return 35; }
    double widthForComponent(UIPickerView* picker, int component) override { return 150; }
    void didSelectRow(UIPickerView* picker, int row, int component) override;
    bool textFieldShouldEndEditing(UITextField* field) override;
    void actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex) override;

    UITableView* table() const { return table_; }
    UIPickerView* dayPicker() const { return dayPicker_; }
    BillingHeaderCell* hdrCell() const { return hdrCell_; }
    int billCycle() const { return billCycle_; }
    int dayOfMonth() const { return dayOfMonth_; }
    int dayOfWeek() const { return dayOfWeek_; }
    int daysForCycle() const { return daysForCycle_; }
    int dayIntoCycle() const { return dayIntoCycle_; }
    UITextField* daysInCycleField() const { return daysInCycleField_; }
    UITextField* currentDayField() const { return currentDayField_; }

private:
    bool saveCycleforIfa(QuovanIfaModel* model); // true: refused, nothing stored
    void setHeaderText();
    void changeSelector(UIControl* control);
    void entryError(const QString& message);

    QPointer<UIPickerView> dayPicker_;
    QPointer<BillingHeaderCell> hdrCell_;
    int billCycle_ = 0;
    int dayOfMonth_ = 1;
    int dayOfWeek_ = 1;
    int daysForCycle_ = 30;
    int dayIntoCycle_ = 1;
    QPointer<UITextField> daysInCycleField_, currentDayField_;
    UIRootTable table_; // last: it unhooks the table first
};

} // namespace quovan
