#include "usage/screens/QuovanHistGraphVC.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/UIDevice.h"
#include "usage/model/BillingCycle.h"
#include "usage/model/QuovanUsageModel.h"

namespace quovan {

namespace {

bool isPad() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad; }

const QColor kWhite = ChartColor::whiteColor();

} // namespace

QuovanHistGraphVC::QuovanHistGraphVC() = default;

QuovanHistGraphVC::~QuovanHistGraphVC() = default;

void QuovanHistGraphVC::loadView()
{
    auto* root = new UIView(UIScreen::mainScreen()->bounds());
    root->setBackgroundColor(QColor(20, 20, 22));
    auto* host = new ChartHostingView(root->bounds());
    host->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    root->addSubview(host);
    hostView_ = host;
    setView(root);
}

void QuovanHistGraphVC::viewDidLoad()
{
    AnalyticsTrackedViewController::viewDidLoad();
    QuovanUsageModel& model = QuovanUsageModel::defaultModel();
    model.updateAppDidBecomeActive();
    setUsageHistory(model.dayHistoryForBillingCycle());
    configureGraph();
    configurePlots();
    configureAxes();
    setScreenName(QStringLiteral("Usage Graph (Pro)"));
}

void QuovanHistGraphVC::viewWillAppear(bool animated)
{
    AnalyticsTrackedViewController::viewWillAppear(animated);
    if (!isPad())
        UIDevice::currentDevice()->setOrientation(UIInterfaceOrientationLandscapeRight);
}

void QuovanHistGraphVC::viewWillDisappear(bool animated)
{
    AnalyticsTrackedViewController::viewWillDisappear(animated);
    if (!isPad())
        UIDevice::currentDevice()->setOrientation(UIInterfaceOrientationPortrait);
}

void QuovanHistGraphVC::viewDidLayoutSubviews()
{
    AnalyticsTrackedViewController::viewDidLayoutSubviews();
    if (!hostView_ || !isViewLoaded())
        return;
    hostView_->setFrame(view()->bounds());
    if (graph_)
        graph_->setFrame(hostView_->frame());
}

int QuovanHistGraphVC::supportedInterfaceOrientations()
{
    return isPad() ? UIInterfaceOrientationMaskAll : UIInterfaceOrientationMaskLandscapeRight;
}

int QuovanHistGraphVC::preferredInterfaceOrientationForPresentation() { return UIInterfaceOrientationLandscapeRight; }

bool QuovanHistGraphVC::shouldAutorotateToInterfaceOrientation(int orientation)
{
    return !isPad() && orientation == UIInterfaceOrientationLandscapeRight;
}

void QuovanHistGraphVC::configureGraph()
{
    graph_ = std::make_shared<ChartXYGraph>(hostView_ ? hostView_->frame() : QRectF());
    graph_->plotAreaFrame.masksToBorder = false;
    if (hostView_)
        hostView_->setHostedGraph(graph_);
    graph_->applyTheme(QStringLiteral("Dark Gradients"));

    graph_->paddings = ChartPaddings{0, 0, 0, 0};
    graph_->title = QStringLiteral("Data Usage: ?? - ??");
    graph_->titleTextStyle = ChartTextStyle{kWhite, QStringLiteral("Helvetica-Bold"), 16};
    graph_->titlePlotAreaFrameAnchor = ChartRectAnchorTop;
    graph_->titleDisplacement = QPointF(0, -10);
    // The plot starts below the title, so that a tall bar cannot cover it.
    graph_->plotAreaFrame.paddings = ChartPaddings{10, 10, 40, 65};
    graph_->plotAreaFrame.paddings.top = graph_->titleRect(QRectF(0, 0, 100, 100)).bottom() + 4;

    graph_->defaultPlotSpace()->setXRange(ChartPlotRange::make(0, 31));
    graph_->defaultPlotSpace()->setYRange(ChartPlotRange::make(0, 800));
}

void QuovanHistGraphVC::configurePlots()
{
    if (graph_)
        configureBarPlots(*graph_, 0.75, 0.75);
}

void QuovanHistGraphVC::configureAxes()
{
    if (!graph_)
        return;
    if (!graph_->axisSet())
        graph_->setAxisSet(std::make_unique<ChartXYAxisSet>());
    ChartXYAxisSet& axes = *graph_->axisSet();

    const ChartTextStyle titleStyle{kWhite, QStringLiteral("Helvetica-Bold"), 12};
    const ChartLineStyle axisLine{kWhite, 2};
    const ChartTextStyle labelStyle{kWhite, QStringLiteral("Helvetica-Bold"), 11};
    QColor majorGrid = ChartColor::colorWithGenericGray(0.2);
    majorGrid.setAlphaF(0.75f);
    QColor minorGrid = kWhite;
    minorGrid.setAlphaF(0.1f);

    ChartXYAxis& x = axes.xAxis;
    x.title = QStringLiteral("Day of Month");
    x.titleTextStyle = titleStyle;
    x.titleOffset = 15;
    x.axisLineStyle = axisLine;
    x.labelingPolicy = ChartAxisLabelingPolicyNone;
    x.labelTextStyle = labelStyle;
    x.majorTickLineStyle = axisLine;
    x.majorTickLength = 4;

    ChartXYAxis& y = axes.yAxis;
    y.labelingPolicy = ChartAxisLabelingPolicyAutomatic;
    // The same title whatever the display unit.
    y.title = QStringLiteral("Data Used (MB)");
    y.titleTextStyle = titleStyle;
    y.titleOffset = 45;
    y.axisLineStyle = axisLine;
    y.majorGridLineStyle = ChartLineStyle{majorGrid, 0.75};
    y.minorGridLineStyle = ChartLineStyle{minorGrid, 0.25};
    y.minorTicksPerInterval = 9;

    const QuovanIfaModel* active = QuovanUsageModel::defaultModel().activeIfa();
    const auto& history = usageHistory();
    const QDateTime cycleEnd = active ? active->billingCycleEndDate() : QDateTime();
    if (history && !history->empty() && history->front().date.isValid() && cycleEnd.isValid()) {
        const QDateTime first = history->front().date;
        // Calendar days, not 86,400-second steps: across a daylight-saving
        // change those land an hour off midnight and can name the wrong day.
        const QDateTime last = Calendar::addDays(cycleEnd, -1);
        const DateFormatter medium(DateStyle::Medium, DateStyle::None);
        graph_->title = QStringLiteral("Data Usage: %1 - %2")
                            .arg(medium.stringFromDate(first), medium.stringFromDate(last));

        // By dates: a first day that starts at 01:00 (midnight skipped) is
        // still a whole day before a last day that starts at midnight.
        const qint64 days = calendarDaysBetween(first, last);
        // Zero or fewer days give an x range with no length: an empty chart.
        graph_->defaultPlotSpace()->setXRange(ChartPlotRange::make(0, double(days)));

        x.axisLabels.clear();
        x.majorTickLocations.clear();
        if (days >= 4) {
            DateFormatter dayFormat;
            dayFormat.setDateFormat(QStringLiteral("MM'/'dd"));
            for (qint64 k = 0; k < days / 4; ++k) {
                ChartAxisLabel label;
                label.text = dayFormat.stringFromDate(Calendar::addDays(first, 4 * k));
                label.textStyle = x.labelTextStyle;
                label.tickLocation = double(4 * k) + 0.75;
                label.offset = x.majorTickLength;
                x.axisLabels.push_back(label);
                x.majorTickLocations.insert(label.tickLocation);
            }
        }
    } else {
        graph_->title = QStringLiteral("Data Usage");
    }

    applyValueScale(*graph_);
}

} // namespace quovan
