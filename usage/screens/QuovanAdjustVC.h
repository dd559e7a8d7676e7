#pragma once
// The usage adjustment of one interface's cycle: the user types what the
// cycle should show (megabytes, decimals allowed); the editor turns it into
// the model's adjustment, or resets the cycle's usage.
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "usage/screens/QuovanIfaEditorVC.h"
#include <QPointer>
#include <memory>

namespace quovan {

class QuovanAdjustVC : public QuovanIfaEditorVC, public UITextFieldDelegate, public UIActionSheetDelegate {
    Q_OBJECT
public:
    QuovanAdjustVC();
    ~QuovanAdjustVC() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool saveAction(QObject* sender) override;
    void resetUsage(QObject* sender);
    bool textFieldShouldReturn(UITextField* field) override;
    void actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex) override;

    UILabel* adjustHeaderLabel() const { return adjustHeaderLabel_; }
    UILabel* currentUsageLabel() const { return currentUsageLabel_; }
    UITextField* adjustField() const { return adjustField_; }
    UIButton* resetButton() const { return resetButton_; }

private:
    QPointer<UILabel> adjustHeaderLabel_, currentUsageLabel_, captionLabel_;
    QPointer<UITextField> adjustField_;
    QPointer<UIButton> resetButton_;
};

} // namespace quovan
