#pragma once
// The usage adjustment of one interface's cycle: the user types what the
// cycle should show (megabytes, decimals allowed); the editor turns it into
// the model's adjustment, or resets the cycle's usage.
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"
#include "usage/screens/QuovanIfaEditing.h"
#include <QPointer>
#include <memory>

namespace quovan {

class QuovanIfaModel;
class QuovanFirstRunHelp;

class QuovanAdjustVC : public UIViewController,
                      public QuovanIfaEditing, public UITextFieldDelegate, public UIActionSheetDelegate {
    Q_OBJECT
public:
    QuovanAdjustVC();
    ~QuovanAdjustVC() override;

    QuovanIfaModel* ifa() const override { return ifa_; }
    void setIfa(QuovanIfaModel* ifa) override { ifa_ = ifa; }
    bool isFirstRun() const { return isFirstRun_; }
    void setIsFirstRun(bool firstRun) { isFirstRun_ = firstRun; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;
    int supportedInterfaceOrientations() override;
    void saveAction(QObject* sender);
    void resetUsage(QObject* sender);
    bool textFieldShouldReturn(UITextField* field) override;
    void actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex) override;

    UILabel* adjustHeaderLabel() const { return adjustHeaderLabel_; }
    UILabel* currentUsageLabel() const { return currentUsageLabel_; }
    UITextField* adjustField() const { return adjustField_; }
    UIButton* resetButton() const { return resetButton_; }
    QuovanFirstRunHelp* help() const { return help_.get(); }

private:
    void popBack();

    QuovanIfaModel* ifa_ = nullptr;
    bool isFirstRun_ = false;
    QPointer<UILabel> adjustHeaderLabel_, currentUsageLabel_, captionLabel_;
    QPointer<UITextField> adjustField_;
    QPointer<UIButton> resetButton_;
    bool displayHelp_ = false;
    std::shared_ptr<QuovanFirstRunHelp> help_;
};

} // namespace quovan
