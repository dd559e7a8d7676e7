#pragma once
// The small help screen shown in a popover on the first-run setup pages: a
// read-only text and one button that shows a second text ("More") or tells
// the delegate the user is done ("Continue"). Return, Enter or Space press
// the button.
#include "platform/ui/AnalyticsTrackedViewController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITextView.h"
#include <QPointer>
#include <memory>
#include <optional>

namespace quovan {

class QuovanHelpPopoverVC;

class QuovanHelpPopoverDelegate {
public:
    virtual ~QuovanHelpPopoverDelegate() = default;
    virtual void helpPopoverVCDidSelectItemAtIndex(QuovanHelpPopoverVC* help, int index) {}
};

class QuovanHelpPopoverVC : public UIViewController {
    Q_OBJECT
public:
    // The first text is the scene's.
    explicit QuovanHelpPopoverVC(QString firstText = QString());

    std::shared_ptr<QuovanHelpPopoverDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<QuovanHelpPopoverDelegate> d) { delegate_ = std::move(d); }
    std::optional<QString> moreString() const { return moreString_; }
    // Set before the view is first asked for: the button's title is chosen then.
    void setMoreString(std::optional<QString> more) { moreString_ = std::move(more); }

    void loadView() override;
    void viewDidLoad() override;
    void ctrlButtonPressed(QObject* sender);

    UITextView* helpView() const { return helpView_; }
    UIButton* controlButton() const { return controlButton_; }

    // The scenes' first texts.
    static QString instructionsText();
    static QString quotaHelpText();
    static QString adjustHelpText();

private:
    QString firstText_;
    std::shared_ptr<QuovanHelpPopoverDelegate> delegate_;
    std::optional<QString> moreString_;
    QPointer<UITextView> helpView_;
    QPointer<UIButton> controlButton_;
};

} // namespace quovan
