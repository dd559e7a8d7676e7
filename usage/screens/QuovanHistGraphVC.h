#pragma once
// The usage graph: a full screen (landscape on the phone) with the last 30
// days of the active interface's day history as red (received) over green
// (received plus sent) bars, a dated title, a label every fourth day and a
// value axis in the chosen display unit. Built once per load; not refreshed
// while shown.
#include "platform/ui/AnalyticsTrackedViewController.h"
#include "platform/ui/ChartHostingView.h"
#include "usage/screens/QuovanGraphBars.h"

#include <QPointer>

namespace quovan {

class QuovanHistGraphVC : public AnalyticsTrackedViewController, public QuovanGraphBars {
    Q_OBJECT
public:
    QuovanHistGraphVC();
    ~QuovanHistGraphVC() override;

    void loadView() override;
    // Takes a sample with a "History" row, then charts the active interface.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The host view fills the screen in either orientation.
    void viewDidLayoutSubviews() override;

    int supportedInterfaceOrientations() override;
    int preferredInterfaceOrientationForPresentation() override;
    bool shouldAutorotate() override { return true; }
    bool shouldAutorotateToInterfaceOrientation(int orientation) override;

    void configureGraph();
    void configurePlots();
    void configureAxes();

    ChartHostingView* hostView() const { return hostView_; }
    void setHostView(ChartHostingView* view) { hostView_ = view; }

private:
    QPointer<ChartHostingView> hostView_;
    std::shared_ptr<ChartXYGraph> graph_; // kept when the host view goes first
};

} // namespace quovan
