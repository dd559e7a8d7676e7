#pragma once
// The view that hosts a graph: the graph is drawn into the view's bounds.
#include "platform/ui/ChartXYGraph.h"
#include "platform/ui/UIView.h"

namespace quovan {

class ChartHostingView : public UIView {
    Q_OBJECT
public:
    explicit ChartHostingView(const CGRect& frame = CGRect());
    std::shared_ptr<ChartXYGraph> hostedGraph() const { return graph_; }
    void setHostedGraph(std::shared_ptr<ChartXYGraph> graph);

protected:
    void drawRect(const CGRect& rect) override;

private:
    std::shared_ptr<ChartXYGraph> graph_;
};

} // namespace quovan
