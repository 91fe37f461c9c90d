#pragma once
// The month chart of one traffic kind's daily use: one point a day on a fixed 0..33 x 0..55 plot
// space, the y axis scaled to the month's values, day and megabyte labels, the plan's daily
// warning line with its label and, on the home screen, a cursor the user drags across the days.
// One chart for the process; its view moves between the screens that show it, and each owner sets
// it up anew (kind, month, mode flags, frame, data) before showing it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NetworkTraffic/DataMgr.h"
#include "UI/Chart.h"
#include "UI/ViewController.h"

namespace fnd {
class Timer;
}
namespace ui {
class Image;
class Label;
class NavigationController;
class TextLayer;
}  // namespace ui

class ScatterPlotMakerDelegate {
public:
    virtual ~ScatterPlotMakerDelegate() = default;
    // The day under the cursor: month 1-12, day of the month, its use in megabytes.
    virtual void refreshTitle(int month, int day, double dataUsage) = 0;
};

class ScatterPlotMaker : public ui::ViewController,
                         public ui::chart::ScatterPlotDataSource,
                         public ui::chart::PlotSpaceDelegate {
public:
    static constexpr const char* kDataLine = "Data Line";
    static constexpr const char* kWarningLine = "Warning Line";
    static constexpr const char* kMajorTickLine = "Major Tick Line";
    static constexpr const char* kMajorTickYLine = "Major Tick Y Line";

    static ScatterPlotMaker& sharedScatterPlotMaker();
    // Opens the month history for a month and kind on a navigation controller; filled by the
    // screen that shows it.
    static std::function<void(int month, int dataType, ui::NavigationController*)>& monthHistoryOpener();

    ScatterPlotMaker();
    ~ScatterPlotMaker() override;
    std::string className() const override { return "ScatterPlotMaker"; }
    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;

    // ---- what the owners set ----
    void setDelegate(std::weak_ptr<ScatterPlotMakerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ScatterPlotMakerDelegate> delegate() const { return delegate_.lock(); }
    void setNaviController(ui::NavigationController* n) { naviController_ = n; }
    int dataType() const { return dataType_; }
    void setDataType(int t) { dataType_ = t; }
    int curMonthWWAN() const { return curMonthWWAN_; }
    void setCurMonthWWAN(int m) { curMonthWWAN_ = m; }
    int curMonthWiFi() const { return curMonthWiFi_; }
    void setCurMonthWiFi(int m) { curMonthWiFi_ = m; }
    std::optional<double> warningLineY() const { return warningLineY_; }
    void setWarningLineY(std::optional<double> mb) { warningLineY_ = mb; }
    bool isDetail() const { return isDetail_; }
    void setIsDetail(bool d) { isDetail_ = d; }
    bool isAnimation() const { return isAnimation_; }
    void setIsAnimation(bool a) { isAnimation_ = a; }
    ui::Label& plotTitleLab();
    ui::chart::GraphHostingView& chartView();
    ui::chart::Graph& graph();

    void setViewFrame(const ui::Rect& r);
    void setDataSource(std::vector<DataMgr::PlotPoint> points);
    const std::vector<DataMgr::PlotPoint>& plotDataSource() const { return plotDataSource_; }
    struct Scale {
        int ymin = 0, ymax = 0;
    };
    // The y scale of the points; also sets the grid step.
    Scale getDataMax(const std::vector<DataMgr::PlotPoint>& points);
    void setXAxisLab(std::vector<std::string> labels);
    void setPlotArea();
    void plotDataMake();
    void setXAxisNum(int);
    void setYAxisNum(int);
    void plotBackgroundMake();
    void reloadPlot();
    void removeMajorLines();
    void showMajorTick();
    void removeMajorTick();
    void addWarningLine(std::optional<double> mb);
    void showWarningLine();
    void hiddenWarningLine();
    void removeWarningLine();
    void showWarningLab();
    void hideWarningLab();
    void showMoveLine(bool newest);
    void removeMoveLine();
    void changeTitle(int index, int today);
    void plotRemoveAnnotation();
    void stopTimer();
    // The view drawn into an image: whole, or without its top and bottom 27-point strips.
    static std::shared_ptr<ui::Image> captureView(ui::View& view, bool wholeView);
    void detailClick();

    // Where a value in megabytes is drawn on the 3..53 value band.
    double plotY(double mb) const;

    // ---- read by tests and owners ----
    float yAxisMax() const { return yAxisMax_; }
    float yAxisMin() const { return yAxisMin_; }
    int yAxisCell() const { return yAxisCell_; }
    int selectIndex() const { return selectIndex_; }
    double layerWidth() const { return layerWidth_; }
    double layerHeight() const { return layerHeight_; }
    std::optional<double> cursorLocation() const;
    bool warningLabelShown() const;

    // ---- the chart's callbacks ----
    std::size_t numberOfRecordsForPlot(ui::chart::ScatterPlot& plot) override;
    double numberForPlot(ui::chart::ScatterPlot& plot, int field, std::size_t index) override;
    std::optional<ui::chart::PlotSymbol> symbolForScatterPlot(ui::chart::ScatterPlot& plot, std::size_t index) override;
    bool shouldHandlePointingDeviceDownEvent(ui::chart::PlotSpace&, ui::Point point) override;
    bool shouldHandlePointingDeviceDraggedEvent(ui::chart::PlotSpace&, ui::Point point) override;
    bool shouldHandlePointingDeviceUpEvent(ui::chart::PlotSpace&, ui::Point point) override;

private:
    int& rememberedSelection() { return dataType_ == 1 ? WIFISelectIndex_ : WWANSelectIndex_; }
    void placeCursor(double x);
    void moveCursorTo(double plotX, int shift);

    std::weak_ptr<ScatterPlotMakerDelegate> delegate_;
    ui::NavigationController* naviController_ = nullptr;
    std::vector<DataMgr::PlotPoint> plotDataSource_;
    std::vector<std::string> xAxisLabArray_;
    int dataType_ = 0, curMonthWWAN_ = 1, curMonthWiFi_ = 1;
    std::optional<double> warningLineY_;
    bool isDetail_ = false, isAnimation_ = false, showLine_ = false;
    std::shared_ptr<ui::Label> plotTitleLab_;
    std::shared_ptr<ui::chart::GraphHostingView> chartView_;
    std::shared_ptr<ui::chart::Graph> graph_;
    std::shared_ptr<ui::chart::ScatterPlot> dataLine_;
    int selectIndex_ = 0, WWANSelectIndex_ = 0, WIFISelectIndex_ = 0;
    float yAxisMax_ = 10, yAxisMin_ = 0;
    int yAxisCell_ = 2;
    double layerWidth_ = 0, layerHeight_ = 0;
    std::vector<double> xAxisLabLocation_{2, 6, 11, 16, 21, 26, 31};
    std::vector<double> yAxisLabLocation_{3, 13, 23, 33, 43, 53};
    std::vector<double> yLabLocation_;
    std::optional<double> yValue_;
    std::shared_ptr<ui::chart::PlotSpaceAnnotation> warningLineTextAnno_;
    std::shared_ptr<fnd::Timer> touchTimer_;
};
