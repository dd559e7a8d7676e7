#include "usage/screens/QuovanRecentHistView.h"

#include "usage/model/QuovanUsageModel.h"

namespace quovan {

QuovanRecentHistView::QuovanRecentHistView(const CGRect& frame) : ChartHostingView(frame) {}

QuovanRecentHistView::~QuovanRecentHistView() = default;

void QuovanRecentHistView::configure()
{
    configureGraph();
    configurePlots();
}

void QuovanRecentHistView::updateHistory(const QuovanIfaModel* ifa)
{
    setUsageHistory(QuovanUsageModel::defaultModel().recentDayHistory(ifa));
    configureAxes();
    if (hostedGraph())
        hostedGraph()->reloadData();
    setNeedsDisplay();
}

void QuovanRecentHistView::configureGraph()
{
    auto graph = std::make_shared<ChartXYGraph>(frame());
    graph->plotAreaFrame.masksToBorder = false;
    setHostedGraph(graph);
    graph->applyTheme(QStringLiteral("Plain White"));

    graph->paddings = ChartPaddings{0, 0, 0, 0};
    graph->title = QStringLiteral("Usage History");
    graph->titleTextStyle = ChartTextStyle{ChartColor::blackColor(), QStringLiteral("Helvetica Neue"), 15};
    // The bars start below the title, which sits at the frame's top: in a
    // chart as low as the phone's they would otherwise cover it.
    graph->plotAreaFrame.paddings = ChartPaddings{5, 5, 5, 5};
    graph->plotAreaFrame.paddings.top = graph->titleRect(QRectF(QPointF(0, 0), QSizeF(frame().size()))).height() + 2;

    graph->defaultPlotSpace()->setXRange(ChartPlotRange::make(0, 5));
    graph->defaultPlotSpace()->setYRange(ChartPlotRange::make(0, 25));
}

void QuovanRecentHistView::configurePlots()
{
    if (!hostedGraph())
        return;
    configureBarPlots(*hostedGraph(), 0.7, 0.5);
}

void QuovanRecentHistView::configureAxes()
{
    // Before configure() there is no graph to scale; the cell configures first.
    if (!hostedGraph())
        return;
    hostedGraph()->removeAxisSet();
    applyValueScale(*hostedGraph());
}

} // namespace quovan
