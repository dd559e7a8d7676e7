#include "platform/ui/ChartHostingView.h"
#include "platform/ui/CGContext.h"

namespace quovan {

ChartHostingView::ChartHostingView(const CGRect& frame) : UIView(frame) {}

void ChartHostingView::setHostedGraph(std::shared_ptr<ChartXYGraph> graph)
{
    graph_ = std::move(graph);
    update();
}

void ChartHostingView::drawRect(const CGRect& rect)
{
    if (graph_)
        graph_->draw(UIGraphicsGetCurrentContext()->painter(), rect);
}

} // namespace quovan
