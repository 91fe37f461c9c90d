/*
 * Turns daily values into a chart by answering the graph's callbacks: setDataSource picks the y
 * scale, plotDataMake writes the labels, and numberForPlot sends values through plotY when the
 * graph reloads. The cursor code takes entry i as day i at x = i + 1, so a cursor position is one
 * more than its day. Mode flags, kind, month and warning value feed the scale and must be set
 * before the data. The frame comes before plotDataMake, and setXAxisNum and setYAxisNum come after
 * it because they use its measurements. Touches move the cursor and report its day to the
 * delegate.
 */
#include "NetworkTrafficScreens/ScatterPlotMaker.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "Foundation/Bundle.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/Timer.h"
#include "NetworkTraffic/DateUtil.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/Layer.h"
#include "UI/NavigationController.h"
#include "UI/Painter.h"
#include "UI/Renderer.h"
#include "UI/Screen.h"

namespace {

using namespace ui::chart;

const ui::Color kGreen = ui::Color::rgb255(120, 202, 24);
const ui::Color kYellow = ui::Color::rgb255(255, 156, 0);
const ui::Color kBlue = ui::Color::rgb255(0, 168, 255);

PlotSymbol symbolGreen() { return PlotSymbol{{3, 3}, kGreen, LineStyle{kGreen, 1, {}}}; }
PlotSymbol symbolYellow() { return PlotSymbol{{3, 3}, kYellow, LineStyle{kYellow, 1, {}}}; }
PlotSymbol symbolSelect() { return PlotSymbol{{5, 5}, ui::Color::whiteColor(), LineStyle{kGreen, 1, {}}}; }

std::string format(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

}  // namespace

ScatterPlotMaker& ScatterPlotMaker::sharedScatterPlotMaker() {
    static std::shared_ptr<ScatterPlotMaker> instance = std::make_shared<ScatterPlotMaker>();
    return *instance;
}

// Returns a reference to the stored function so that a screen can assign to it. It is empty until
// then, which is why detailClick tests it before calling.
std::function<void(int, int, ui::NavigationController*)>& ScatterPlotMaker::monthHistoryOpener() {
    static std::function<void(int, int, ui::NavigationController*)> opener;
    return opener;
}

ScatterPlotMaker::ScatterPlotMaker() = default;

ScatterPlotMaker::~ScatterPlotMaker() { stopTimer(); }

void ScatterPlotMaker::loadView() {
    auto v = std::make_shared<ui::View>(ui::Rect(0, 0, 310, 150));
    v->setBackgroundColor(ui::Color::clear());
    v->setAutoresizingMask(ui::AutoresizingNone);
    setView(v);
}

// Loading the view resets the mode flags, the warning value and the remembered selections, so
// anything of that kind set before the first load is lost. The accessors plotTitleLab(),
// chartView() and graph() call view() first to make sure the load has happened before they
// dereference their pointers.
void ScatterPlotMaker::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    selectIndex_ = WWANSelectIndex_ = WIFISelectIndex_ = 0;
    showLine_ = isAnimation_ = isDetail_ = false;
    yAxisMax_ = 10;
    warningLineY_.reset();

    chartView_ = std::make_shared<GraphHostingView>(view()->bounds());
    graph_ = std::make_shared<Graph>();
    chartView_->setHostedGraph(graph_);
    view()->addSubview(chartView_);

    dataLine_ = std::make_shared<ScatterPlot>(kDataLine);
    dataLine_->dataLineStyle = LineStyle{kGreen, 1.2, {}};
    dataLine_->areaFill = kGreen.withAlpha(0.15);
    // The fill starts at 3, the height at which plotY puts the bottom of the scale. The two have
    // to change together.
    dataLine_->areaBaseValue = 3.0;
    // The plot calls back into this object, as the plot space does through its delegate, so this
    // object has to outlive their use of it.
    dataLine_->dataSource = this;
    graph_->addPlot(dataLine_);

    PlotSpace& space = graph_->defaultPlotSpace();
    space.delegate = this;
    space.xRange = {0, 33};
    space.yRange = {0, 55};

    Axis& x = graph_->xAxis();
    x.axisLineStyle.reset();
    x.orthogonalCoordinate = 0;
    x.tickDirection = TickDirection::Positive;
    x.majorTickLineStyle = LineStyle{ui::Color::orange(), 1.2, {}};
    // Bands start at 6, 16 and 26 and are 5 wide, which shades days 5 to 10, 15 to 20 and 25 to
    // 30, since a day sits at its number plus one.
    for (int k : {1, 3, 5}) x.backgroundBands.push_back(Band{{5.0 * k + 1, 5}, ui::Color::lightGray().withAlpha(0.1)});

    Axis& y = graph_->yAxis();
    y.axisLineStyle.reset();
    // The y axis stands at the right edge, x = 33, and its ticks run in the negative direction.
    // Once setYAxisNum makes them as long as the plot is wide, they serve as the horizontal grid
    // lines.
    y.orthogonalCoordinate = 33;
    y.tickDirection = TickDirection::Negative;
    y.majorTickLineStyle = LineStyle{ui::Color::lightGray(), 0.7, {3, 2}};
    y.majorTickLocations = yAxisLabLocation_;

    plotTitleLab_ = std::make_shared<ui::Label>(ui::Rect(0, 0, 150, 50));
    plotTitleLab_->setBackgroundColor(ui::Color::clear());
    view()->addSubview(plotTitleLab_);
}

// The data, the day labels and the warning value go together with the views, so an owner has to
// supply them again after the view is reloaded.
void ScatterPlotMaker::viewDidUnload() {
    ui::ViewController::viewDidUnload();
    chartView_.reset();
    graph_.reset();
    dataLine_.reset();
    plotTitleLab_.reset();
    warningLineTextAnno_.reset();
    plotDataSource_.clear();
    xAxisLabArray_.clear();
    warningLineY_.reset();
}

ui::Label& ScatterPlotMaker::plotTitleLab() {
    view();
    return *plotTitleLab_;
}

ui::chart::GraphHostingView& ScatterPlotMaker::chartView() {
    view();
    return *chartView_;
}

ui::chart::Graph& ScatterPlotMaker::graph() {
    view();
    return *graph_;
}

// Only the size of r is used: the chart is placed at the origin of its parent view. setPlotArea
// measures these bounds, so a new frame needs another plotDataMake.
void ScatterPlotMaker::setViewFrame(const ui::Rect& r) {
    chartView().setFrame(ui::Rect(0, 0, r.width(), r.height()));
    chartView_->setNeedsDisplay();
}

// getDataMax also stores the grid step in yAxisCell_, so the limits and the step change together
// here. Setting a new warning value afterwards does not rescale the chart.
void ScatterPlotMaker::setDataSource(std::vector<DataMgr::PlotPoint> points) {
    plotDataSource_ = std::move(points);
    Scale s = getDataMax(plotDataSource_);
    yAxisMax_ = float(s.ymax);
    yAxisMin_ = float(s.ymin);
}

ScatterPlotMaker::Scale ScatterPlotMaker::getDataMax(const std::vector<DataMgr::PlotPoint>& points) {
    float M = 0, m = FLT_MAX;
    // Entry 0 is left out of the scale except in animation mode, because the first real day is
    // entry 1. A lone entry 0 therefore counts as no data below.
    for (std::size_t i = isAnimation_ ? 0 : 1; i < points.size(); ++i) {
        const float v = float(points[i].y);
        M = std::max(M, v);
        m = std::min(m, v);
    }
    // The warning value can stretch the scale only for kind 0 and only while the chart shows the
    // current month; otherwise W is 0 and the data alone decide.
    const bool wCounts = dataType_ == 0 && curMonthWWAN_ == DateUtil::getMonthByDate(DateUtil::getDateForCurrentTimeZone());
    const double W = wCounts ? warningLineY_.value_or(0) : 0;
    const float Wf = float(W);
    // Rounds up to the next tenth of a gigabyte, strictly above v: 1100 gives 10 * 102.4 + 102.4 =
    // 1126.4.
    auto tenth = [](double v) { return std::floor(v / 102.4) * 102.4 + 102.4; };

    float top = 10, bottom = 0;
    int step = 2;
    bool plain = false;
    // With no data, or nothing reaching 10 MB, the scale is 0 to 10 in steps of 2 unless a warning
    // value above 10 needs more room. A warning of 30 gives t = 32, step 8 and top 40; one of 1100
    // gives step 307 and top 1535. This branch also keeps m, still FLT_MAX when there are no
    // points, out of the arithmetic.
    if (points.size() <= (isAnimation_ ? 0u : 1u) || M < 10) {
        plain = true;
        if (wCounts && W > 10) {
            if (W < 1024) {
                const float t = 2 * std::floor(Wf / 2) + 2;
                step = int(2 * std::floor(t / 10) + 2);
            } else {
                step = int(std::floor(tenth(W) / 512) * 102.4 + 102.4);
            }
            top = float(5 * step);
        }
    } else if (M < 1024) {
        // Megabyte scale with even limits. For values from 13 to 57 the top is 58 and the bottom
        // 10, the range 48 gives step 10, and the result is 10 to 60.
        top = 2 * std::floor(M / 2) + 2;
        if (wCounts && top < Wf) top = 2 * std::floor(Wf / 2) + 2;
        bottom = std::max(0.0f, 2 * std::floor(m / 2) - 2);
        const float r = top - bottom;
        step = r < 10 ? 2 : int(2 * std::floor(r / 10) + 2);
    } else if (M < 102400) {
        // Gigabyte scale in tenths. For values from 1500 to 3000, t is 3072 and b is 1331.2; the
        // range 1740.8 gives 409.6, cut to step 409, and the result is 1331 to 3376.
        double t = tenth(M);
        if (wCounts && t < W) t = tenth(W);
        top = float(t);
        const double b = std::max(0.0, std::floor(double(m) / 102.4) * 102.4 - 102.4);
        bottom = float(b);
        const double r = t - b;
        step = r < 512 ? 102 : int(std::floor(r / 512) * 102.4 + 102.4);
    } else {
        // From 100 GB up the limits and the step are whole gigabytes. Values from 140000 to 150000
        // give a bottom of 138240 and a step of 3072, so the scale runs from 135 to 150 GB.
        top = std::floor(M / 1024) * 1024 + 1024;
        if (wCounts && top < Wf) top = std::floor(Wf / 1024) * 1024 + 1024;
        bottom = std::max(0.0f, std::floor(m / 1024) * 1024 - 1024);
        const float r = top - bottom;
        step = r < 5120 ? 1024 : int(std::floor(r / 5120) * 1024 + 1024);
    }
    yAxisCell_ = step;
    if (plain) return {0, int(top)};
    // The top is rebuilt as five steps above the bottom rather than returned as computed, so that
    // the six evenly spaced grid lines and their labels agree with plotY.
    return {int(bottom), int(bottom + 5.0f * float(step))};
}

double ScatterPlotMaker::plotY(double mb) const {
    // One formula for every value: the scale's bottom sits on the baseline and its top 50 above,
    // whether or not the bottom was raised.
    const double span = double(yAxisMax_) - double(yAxisMin_);
    // An empty span would divide by zero, so every value then falls on the baseline. With a scale
    // of 10 to 60, 35 MB gives 25 / 50 * 50 + 3 = 28.
    if (span <= 0) return 3;
    return (mb - double(yAxisMin_)) / span * 50 + 3;
}

void ScatterPlotMaker::setXAxisLab(std::vector<std::string> labels) {
    xAxisLabArray_ = std::move(labels);
    if (!xAxisLabArray_.empty()) {
        char* end = nullptr;
        // The last label is read as the number of the month's last day, and its position becomes
        // that day plus one: "30" moves it to 31. Labels are matched to positions by index, so the
        // last label should be the seventh for the two to meet.
        const long last = std::strtol(xAxisLabArray_.back().c_str(), &end, 10);
        xAxisLabLocation_.back() = double(last + 1);
    }
}

void ScatterPlotMaker::setPlotArea() {
    plotTitleLab().setHidden(isDetail_);
    Graph& g = graph();
    g.padding = ui::EdgeInsets{13, 0, 10, 0};
    g.plotAreaPadding = ui::EdgeInsets{10, 34, 10, 15};
    const ui::Size s = chartView_->bounds().size;
    // What is left inside both sets of insets is the length needed for grid lines and cursor, and
    // the offset plotDataMake gives the y labels.
    layerWidth_ = s.width - g.padding.left - g.padding.right - g.plotAreaPadding.left - g.plotAreaPadding.right;
    layerHeight_ = s.height - g.padding.top - g.padding.bottom - g.plotAreaPadding.top - g.plotAreaPadding.bottom;
}

void ScatterPlotMaker::plotDataMake() {
    setPlotArea();
    Graph& g = graph();
    const ui::Font font = ui::Font::systemFontOfSize(9);
    g.xAxis().labels.clear();
    for (std::size_t i = 0; i < xAxisLabArray_.size() && i < xAxisLabLocation_.size(); ++i)
        g.xAxis().labels.push_back(AxisLabel{xAxisLabArray_[i], xAxisLabLocation_[i], -13, font, ui::Color::black(),
                                             ui::TextAlignment::Center});
    g.yAxis().labels.clear();
    for (int i = 0; i < 6; ++i) {
        // Label i stands at 3 + 10 * i, where plotY puts min + i * step. The unit follows the top
        // of the scale, so all six labels share it: with min 1331 and step 409 the second is 1740
        // / 1024, shown as 1.7GB.
        const int L = int(float(i) * float(yAxisCell_) + yAxisMin_);
        std::string text = yAxisMax_ < 1024 ? format("%.0fMB", L) : format("%.1fGB", double(L) / 1024);
        g.yAxis().labels.push_back(
            AxisLabel{text, 3.0 + 10 * i, layerWidth_, font, ui::Color::black(), ui::TextAlignment::Right});
    }
    chartView_->setNeedsDisplay();
}

// The argument is ignored. The tick length set here is the height of the cursor, which placeCursor
// draws as the x axis's one major tick.
void ScatterPlotMaker::setXAxisNum(int) {
    graph().defaultPlotSpace().xRange = {0, 33};
    graph_->xAxis().majorTickLength = layerHeight_ - 3;
}

void ScatterPlotMaker::setYAxisNum(int) {
    Axis& y = graph().yAxis();
    y.orthogonalCoordinate = 33;
    y.majorTickLength = layerWidth_;
    y.majorTickLocations = yAxisLabLocation_;
}

// White bands cover the strips just outside the 3 to 53 value band. Clearing first keeps repeated
// calls from piling up bands.
void ScatterPlotMaker::plotBackgroundMake() {
    Axis& y = graph().yAxis();
    y.backgroundBands.clear();
    y.backgroundBands.push_back(Band{{0, 3}, ui::Color::whiteColor()});
    y.backgroundBands.push_back(Band{{53, 3}, ui::Color::whiteColor()});
}

void ScatterPlotMaker::reloadPlot() {
    yLabLocation_.clear();
    graph().reloadData();
    chartView_->setNeedsDisplay();
}

// Clears the labels of both axes; the grid lines and the cursor are ticks and stay.
void ScatterPlotMaker::removeMajorLines() {
    graph().xAxis().labels.clear();
    graph_->yAxis().labels.clear();
}

// Adds two plots that act as a frame: a vertical line at x = 1 and a baseline at y = 3. A plot
// already present is kept, so repeated calls add nothing.
void ScatterPlotMaker::showMajorTick() {
    for (const char* id : {kMajorTickLine, kMajorTickYLine}) {
        if (graph().plotWithIdentifier(id)) continue;
        auto p = std::make_shared<ScatterPlot>(id);
        p->dataLineStyle = LineStyle{ui::Color::lightGray(), 0.7, {}};
        p->dataSource = this;
        p->reloadData();
        graph_->addPlot(p);
    }
}

void ScatterPlotMaker::removeMajorTick() {
    for (const char* id : {kMajorTickLine, kMajorTickYLine})
        if (auto p = graph().plotWithIdentifier(id)) graph_->removePlot(p.get());
}

// The value is stored for both kinds, but kind 1 gets no line. An existing line is removed before
// the new one goes in, so the identifier finds just one plot. The new line starts hidden and waits
// for showWarningLine.
void ScatterPlotMaker::addWarningLine(std::optional<double> mb) {
    warningLineY_ = mb;
    if (dataType_ == 1) return;
    if (auto old = graph().plotWithIdentifier(kWarningLine)) graph_->removePlot(old.get());
    auto p = std::make_shared<ScatterPlot>(kWarningLine);
    p->dataLineStyle = LineStyle{kBlue, 1.2, {}};
    p->dataSource = this;
    p->hidden = true;
    graph_->addPlot(p);
    p->reloadData();
}

void ScatterPlotMaker::showWarningLine() {
    if (!graph().plotWithIdentifier(kWarningLine)) addWarningLine(warningLineY_);
    // Looked up again because addWarningLine adds no plot for kind 1.
    if (auto p = graph_->plotWithIdentifier(kWarningLine)) p->hidden = false;
    chartView_->setNeedsDisplay();
}

void ScatterPlotMaker::hiddenWarningLine() {
    if (auto p = graph().plotWithIdentifier(kWarningLine)) p->hidden = true;
}

void ScatterPlotMaker::removeWarningLine() {
    if (auto p = graph().plotWithIdentifier(kWarningLine)) graph_->removePlot(p.get());
}

// Reached from numberForPlot whenever the warning line's first y is asked for, so each reload
// replaces the label and it follows the scale.
void ScatterPlotMaker::showWarningLab() {
    if (dataType_ == 1 || isDetail_ || isAnimation_) return;
    if (warningLineTextAnno_) graph().removeAnnotation(warningLineTextAnno_.get());
    auto text = std::make_shared<ui::TextLayer>();
    text->setBounds(ui::Rect(0, 0, 60, 15));
    text->string = fnd::localizedString("Daily usage");
    text->foregroundColor = ui::Color::rgb255(0, 110, 168);  // the line's blue, darkened to read at 4.5:1
    text->font = ui::Font::fontWithName("Helvetica-Bold", 8);
    text->alignmentMode = ui::TextAlignment::Center;
    const int today = DateUtil::getDayByDate(DateUtil::getDateForCurrentTimeZone());
    // Before the 15th the label sits at the right, x = 30, where the month has no points yet;
    // later it moves to the left, x = 4. It stands 3 units above the line, or above the baseline
    // if no line height is known.
    warningLineTextAnno_ = std::make_shared<PlotSpaceAnnotation>(today < 15 ? 30 : 4, yValue_.value_or(3) + 3);
    warningLineTextAnno_->contentLayer = text;
    graph().addAnnotation(warningLineTextAnno_);
    chartView_->setNeedsDisplay();
}

// Hides the text but leaves the annotation in the graph; the next showWarningLab puts a new,
// visible one in its place.
void ScatterPlotMaker::hideWarningLab() {
    if (warningLineTextAnno_ && graph().hasAnnotation(warningLineTextAnno_.get()))
        warningLineTextAnno_->contentLayer->setHidden(true);
}

bool ScatterPlotMaker::warningLabelShown() const {
    return warningLineTextAnno_ && graph_ && graph_->hasAnnotation(warningLineTextAnno_.get()) &&
           !warningLineTextAnno_->contentLayer->isHidden();
}

void ScatterPlotMaker::placeCursor(double x) {
    graph().xAxis().majorTickLocations = {x};
    graph_->xAxis().majorTickLineStyle = LineStyle{ui::Color::orange(), 1.2, {}};
    chartView_->setNeedsDisplay();
}

// Reads graph_ directly instead of through graph(), so asking for the cursor does not load the
// view.
std::optional<double> ScatterPlotMaker::cursorLocation() const {
    if (!graph_ || graph_->xAxis().majorTickLocations.empty()) return std::nullopt;
    return graph_->xAxis().majorTickLocations.front();
}

void ScatterPlotMaker::showMoveLine(bool newest) {
    const int n = int(plotDataSource_.size());
    if (newest && n > 0) {
        selectIndex_ = rememberedSelection() = n - 1;
        placeCursor(n);
        if (!isDetail_) changeTitle(n - 1, n);
        return;
    }
    if (n == 0) return;
    // The remembered entry is held to 1 through n - 1: with 11 points a remembered 20 becomes 10,
    // with the cursor at 11 for day 10. The upper limit comes last, so a single point gives the
    // valid index 0.
    int s = rememberedSelection();
    if (s < 1) s = 1;
    if (s >= n) s = n - 1;
    rememberedSelection() = s;
    placeCursor(s + 1);
    changeTitle(s, s + 1);
}

void ScatterPlotMaker::removeMoveLine() {
    graph().xAxis().majorTickLocations.clear();
    plotRemoveAnnotation();
}

// today is the cursor's plot position, so the delegate gets one less as the day. An index without
// a point reports a use of 0.
void ScatterPlotMaker::changeTitle(int index, int today) {
    const int month = dataType_ == 1 ? curMonthWiFi_ : curMonthWWAN_;
    const double use = index >= 0 && index < int(plotDataSource_.size()) ? plotDataSource_[std::size_t(index)].y : 0;
    if (auto d = delegate()) d->refreshTitle(month, today - 1, use);
}

void ScatterPlotMaker::plotRemoveAnnotation() {
    // The value bubbles belong to a mode no screen uses; only the warning label stays.
    if (!graph_) return;
    // Loops over a copy, since removeAnnotation changes the graph's own list.
    for (auto& a : std::vector<std::shared_ptr<PlotSpaceAnnotation>>(graph_->annotations()))
        if (a != warningLineTextAnno_) graph_->removeAnnotation(a.get());
}

void ScatterPlotMaker::stopTimer() {
    if (touchTimer_) touchTimer_->invalidate();
    touchTimer_.reset();
}

std::shared_ptr<ui::Image> ScatterPlotMaker::captureView(ui::View& view, bool wholeView) {
    const double scale = ui::Screen::mainScreen().scale() > 1.5 ? 2.0 : 0;
    auto full = ui::renderImage(view, scale);
    if (wholeView) return full;
    const ui::Size s = view.bounds().size;
    ui::ImageContext ctx(s, false, scale);
    // The clip keeps the image at full size and the middle part in its place. A view under 54
    // points high gets a clip of zero height.
    ctx.painter().clipToRect(ui::Rect(0, 27, s.width, std::max(0.0, s.height - 54)));
    ctx.painter().drawImage(*full, ui::Rect(0, 0, s.width, s.height));
    return ctx.takeImage();
}

void ScatterPlotMaker::detailClick() {
    if (isAnimation_) return;
    fnd::NotificationCenter::defaultCenter().post(dataType_ == 1 ? "KeyWIFIChangeState" : "KeyWWANChangeState");
    if (auto& open = monthHistoryOpener()) open(dataType_ == 1 ? curMonthWiFi_ : curMonthWWAN_, dataType_, naviController_);
}

std::size_t ScatterPlotMaker::numberOfRecordsForPlot(ScatterPlot& plot) {
    if (plot.identifier == kDataLine) return plotDataSource_.size();
    if (plot.identifier == kWarningLine) return 5;
    if (plot.identifier == kMajorTickLine) return 6;
    if (plot.identifier == kMajorTickYLine) return 7;
    return 0;
}

double ScatterPlotMaker::numberForPlot(ScatterPlot& plot, int field, std::size_t i) {
    if (plot.identifier == kDataLine) {
        if (i >= plotDataSource_.size()) return 0;
        if (field == 0) {
            yLabLocation_.clear();
            return plotDataSource_[i].x + 1;
        }
        const double y = plotY(plotDataSource_[i].y);
        yLabLocation_.push_back(y);
        return y;
    }
    if (plot.identifier == kWarningLine) {
        // Five points at x = 1, 9, 17, 25 and 33 carry the line to the right edge of the plot.
        if (field == 0) return 8.0 * double(i) + 1;
        const double y = plotY(warningLineY_.value_or(0));
        if (i == 0) {
            yValue_ = y;
            showWarningLab();
        }
        return y;
    }
    if (plot.identifier == kMajorTickLine) return field == 0 ? 1 : 10.0 * double(i) + 3;
    if (plot.identifier == kMajorTickYLine) return field == 0 ? (i == 0 ? 0 : 10.0 * double(i) + 3) : 3;
    return 0;
}

std::optional<PlotSymbol> ScatterPlotMaker::symbolForScatterPlot(ScatterPlot& plot, std::size_t index) {
    if (plot.identifier != kDataLine) return std::nullopt;
    const int i = int(index), n = int(plotDataSource_.size());
    // The order decides which mark wins: the selected day, then the newest, then day 1 and every
    // fifth day. A selection of 0 marks nothing, as entry 0 is excluded.
    if (!isDetail_ && i > 0 && i == rememberedSelection()) return symbolSelect();
    if (i == n - 1) return symbolYellow();
    if (i == 1 || (i > 0 && i % 5 == 0)) return symbolGreen();
    return std::nullopt;
}

void ScatterPlotMaker::moveCursorTo(double plotX, int) {
    // The charting view reports exact plot coordinates, so the nearest point is the day under the
    // finger; the cursor stays between the first labelled day and the month's last day.
    int g = int(std::floor(plotX + 0.5));
    if (g < 2) g = 2;
    if (g > 31) g = int(xAxisLabLocation_.back());
    const int n = int(plotDataSource_.size());
    // 0 stands for a day without data. With 11 points, x = 7.6 gives g = 8 and entry 7; x = 15.2
    // gives g = 15, so the selection is 0 and the title shows day 14 with no use.
    selectIndex_ = g > n ? 0 : g - 1;
    rememberedSelection() = selectIndex_;
    placeCursor(g);
    plotRemoveAnnotation();
    changeTitle(g - 1, g);
    // Comes after the selection is stored, because symbolForScatterPlot reads it to choose the
    // highlighted point.
    reloadPlot();
}

// Detail and animation modes ignore touches. Otherwise showLine_ marks a drag in progress, and the
// scroll-off notification posted here is matched by the scroll-on one when the finger lifts.
bool ScatterPlotMaker::shouldHandlePointingDeviceDownEvent(PlotSpace&, ui::Point point) {
    if (isDetail_ || isAnimation_) return true;
    showLine_ = true;
    fnd::NotificationCenter::defaultCenter().post("KeyPlotScrollEnableNO");
    moveCursorTo(point.x, 0);
    return true;
}

bool ScatterPlotMaker::shouldHandlePointingDeviceDraggedEvent(PlotSpace&, ui::Point point) {
    if (isDetail_ || isAnimation_ || !showLine_) return true;
    moveCursorTo(point.x, 1);
    return true;
}

bool ScatterPlotMaker::shouldHandlePointingDeviceUpEvent(PlotSpace&, ui::Point) {
    if (isDetail_ || isAnimation_) return true;
    plotRemoveAnnotation();
    showLine_ = false;
    // The finger was lifted over a day without data, so the selection returns to the newest point.
    // It is stored before the reload so that the right symbol is drawn.
    if (selectIndex_ == 0) {
        selectIndex_ = rememberedSelection() = int(plotDataSource_.size()) - 1;
        reloadPlot();
        showMoveLine(true);
    }
    fnd::NotificationCenter::defaultCenter().post("KeyPlotScrollEnableYES");
    return true;
}
