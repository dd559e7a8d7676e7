#pragma once
// Stands in for the speed-test screen in tab 1 until that screen is built:
// the tab's icon and title over a short note, laid out for the phone or the
// tablet.
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

#include <QPointer>

namespace quovan {

class TarvikSpeedTestPlaceholderVC : public UIViewController {
    Q_OBJECT
public:
    explicit TarvikSpeedTestPlaceholderVC(bool padLayout);

    void loadView() override;
    void viewDidLayoutSubviews() override;

    bool padLayout() const { return pad_; }
    UILabel* titleLabel() const { return title_; }
    UILabel* noteLabel() const { return note_; }
    UIImageView* iconView() const { return icon_; }

private:
    bool pad_;
    QPointer<UIImageView> icon_;
    QPointer<UILabel> title_;
    QPointer<UILabel> note_;
};

} // namespace quovan
