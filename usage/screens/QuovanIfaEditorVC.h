#pragma once
// The base of the billing-cycle, quota and adjustment editors. Opened from the
// details or settings screens, an editor has a Save button and goes back once
// it has stored; as a page of the first-run setup it has neither, and the
// setup pager saves every page at its end.
#include "platform/ui/UIViewController.h"
#include "usage/screens/QuovanIfaEditing.h"
#include <QString>
#include <functional>
#include <memory>

namespace quovan {

class QuovanFirstRunHelp;

class QuovanIfaEditorVC : public UIViewController, public QuovanIfaEditing {
    Q_OBJECT
public:
    QuovanIfaEditorVC();
    ~QuovanIfaEditorVC() override;

    QuovanIfaModel* ifa() const override { return ifa_; }
    void setIfa(QuovanIfaModel* ifa) override { ifa_ = ifa; }
    bool isFirstRun() const { return isFirstRun_; }
    void setIsFirstRun(bool firstRun) { isFirstRun_ = firstRun; }

    void didRotateFromInterfaceOrientation(int fromOrientation) override;
    int supportedInterfaceOrientations() override;
    // The Save button; the setup pager calls it with nullptr. False when the
    // entry was refused (nothing stored; the editor shows why).
    virtual bool saveAction(QObject* sender) = 0;
    QuovanFirstRunHelp* help() const { return help_.get(); }

protected:
    // Outside the setup only.
    void addSaveButton();
    void popBack();
    // The setup page's help, the first time the page appears.
    void showHelpOnce(const QString& scene, std::function<void()> afterDismiss = {});

    QuovanIfaModel* ifa_ = nullptr;
    bool isFirstRun_ = false;
    bool displayHelp_ = false;
    std::shared_ptr<QuovanFirstRunHelp> help_;
};

} // namespace quovan
