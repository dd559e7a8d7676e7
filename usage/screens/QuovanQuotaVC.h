#pragma once
// The quota editor of one interface: eight presets or a number of whole
// megabytes typed in the field; 0 means no quota. Save stores the field.
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIRootTable.h"
#include "platform/ui/UITextField.h"
#include "usage/screens/QuovanIfaEditorVC.h"
#include "toolkit/net/ByteCount.h"
#include <QPointer>
#include <memory>
#include <optional>

namespace quovan {

class QuovanQuotaVC : public QuovanIfaEditorVC,
                      public UITableViewDataSource,
                      public UITableViewDelegate,
                      public UITextFieldDelegate {
    Q_OBJECT
public:
    struct Preset {
        const char* label;
        ByteCount bytes;
    };
    static const Preset presets[8];

    QuovanQuotaVC();
    ~QuovanQuotaVC() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool saveAction(QObject* sender) override;

    int numberOfRowsInSection(UITableView* table, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* table, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView* table, const NSIndexPath& indexPath) override;
    bool textFieldShouldReturn(UITextField* field) override;
    void keyboardWillShow(const UIKeyboardInfo& info);
    void keyboardWillHide(const UIKeyboardInfo& info);

    UITableView* table() const { return table_; }
    UITextField* quotaField() const { return quotaField_; }
    UILabel* hdrLabel() const { return hdrLabel_; }
    ByteCount quotaVal() const { return quotaVal_; }
    std::optional<NSIndexPath> activeCellIndexPath() const { return activeCellIndexPath_; }

private:
    QPointer<UILabel> hdrLabel_;
    QPointer<UILabel> unitLabel_;
    QPointer<UITextField> quotaField_;
    ByteCount quotaVal_ = 0;
    std::optional<NSIndexPath> activeCellIndexPath_;
    bool keyboardShown_ = false;
    double keyboardOverlap_ = 0;
    double keyboardHeight_ = 0;
    QMetaObject::Connection showConnection_, hideConnection_;
    UIRootTable table_; // last: it unhooks the table first
};

} // namespace quovan
