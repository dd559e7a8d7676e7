#pragma once
// One page of the how-to pager: instructions that scroll down to the page's
// lowest view.
#include "platform/ui/AnalyticsTrackedViewController.h"
#include "platform/ui/UIScrollView.h"

#include <QPointer>

namespace quovan {

class QuovanUsingViewsVC : public AnalyticsTrackedViewController {
    Q_OBJECT
public:
    // page: 1 to 4, the storyboard scenes "Help1" ... "Help4".
    explicit QuovanUsingViewsVC(int page = 1);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    int supportedInterfaceOrientations() override;

    int page() const { return page_; }
    QPointer<UIScrollView> scrollView;
    QPointer<UIView> contentView;
    QPointer<UIView> bottomView;

private:
    int page_;
};

} // namespace quovan
