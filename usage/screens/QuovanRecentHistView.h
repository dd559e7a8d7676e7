#pragma once
// The small chart of a summary or details cell: the last five days of one
// interface's day history as bars, without axes. The view hosts its own graph.
//
//   view->configure();          // once, when the cell is set up
//   view->updateHistory(&ifa);  // each time the cell is filled
#include "platform/ui/ChartHostingView.h"
#include "usage/screens/QuovanGraphBars.h"

namespace quovan {

class QuovanIfaModel;

class QuovanRecentHistView : public ChartHostingView, public QuovanGraphBars {
    Q_OBJECT
public:
    explicit QuovanRecentHistView(const CGRect& frame = CGRect());
    ~QuovanRecentHistView() override;

    // configureGraph, then configurePlots.
    void configure();
    // The usage model's recent day history of that interface (nullptr: Wi-Fi),
    // the y range for it, and a reload of the bars.
    void updateHistory(const QuovanIfaModel* ifa);

    void configureGraph();
    void configurePlots();
    void configureAxes();
};

} // namespace quovan
