#pragma once
// A small charting view: a hosting view with one XY graph (paddings around a plot area), a plot
// space with fixed ranges that reports touches in plot coordinates, two axes with supplied labels,
// ticks (also used as grid lines and cursors) and bands, scatter plots with a line, an area fill and
// per-record symbols, and text or picture annotations anchored in plot space. Drawn through the
// painter like any view.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UI/Color.h"
#include "UI/Font.h"
#include "UI/Text.h"
#include "UI/View.h"

namespace ui {
class Layer;
}

namespace ui::chart {

struct LineStyle {
    Color color = Color::black();
    double width = 1;
    std::vector<double> dash;  // on, off lengths in points; empty: solid
};

struct Range {
    double location = 0, length = 0;
    double end() const { return location + length; }
};

struct Band {
    Range range;
    Color fill;
};

struct PlotSymbol {
    Size size{3, 3};
    Color fill;
    std::optional<LineStyle> line;
};

class ScatterPlot;
class PlotSpace;

class ScatterPlotDataSource {
public:
    virtual ~ScatterPlotDataSource() = default;
    virtual std::size_t numberOfRecordsForPlot(ScatterPlot& plot) = 0;
    // Field 0 is x, 1 is y.
    virtual double numberForPlot(ScatterPlot& plot, int field, std::size_t index) = 0;
    virtual std::optional<PlotSymbol> symbolForScatterPlot(ScatterPlot&, std::size_t) { return std::nullopt; }
};

class ScatterPlot {
public:
    explicit ScatterPlot(std::string identifier) : identifier(std::move(identifier)) {}
    std::string identifier;
    LineStyle dataLineStyle;
    std::optional<Color> areaFill;
    double areaBaseValue = 0;
    bool hidden = false;
    ScatterPlotDataSource* dataSource = nullptr;  // not owned

    // Asks the data source again for every record.
    void reloadData();
    const std::vector<Point>& points() const { return points_; }
    const std::vector<std::optional<PlotSymbol>>& symbols() const { return symbols_; }

private:
    std::vector<Point> points_;
    std::vector<std::optional<PlotSymbol>> symbols_;
};

// Touches on the plot area, in plot coordinates; each answer says whether the chart goes on with its
// own handling (it has none here).
class PlotSpaceDelegate {
public:
    virtual ~PlotSpaceDelegate() = default;
    virtual bool shouldHandlePointingDeviceDownEvent(PlotSpace&, Point) { return true; }
    virtual bool shouldHandlePointingDeviceDraggedEvent(PlotSpace&, Point) { return true; }
    virtual bool shouldHandlePointingDeviceUpEvent(PlotSpace&, Point) { return true; }
};

class PlotSpace {
public:
    Range xRange{0, 1}, yRange{0, 1};
    PlotSpaceDelegate* delegate = nullptr;  // not owned
};

enum class TickDirection { Positive, Negative };

struct AxisLabel {
    std::string text;
    double location = 0;
    // Moved this far from the axis along the tick direction.
    double offset = 0;
    Font font = Font::systemFontOfSize(9);
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::Center;
};

class Axis {
public:
    explicit Axis(bool horizontal) : horizontal(horizontal) {}
    const bool horizontal;  // the x axis
    std::optional<LineStyle> axisLineStyle;
    // Where it crosses the other axis, in that axis's coordinate.
    double orthogonalCoordinate = 0;
    TickDirection tickDirection = TickDirection::Positive;
    std::vector<double> majorTickLocations;
    double majorTickLength = 5;
    LineStyle majorTickLineStyle;
    std::vector<AxisLabel> labels;
    std::vector<Band> backgroundBands;
};

// A layer placed at a plot-space point, displaced by points (y up), centred on that spot.
class PlotSpaceAnnotation {
public:
    PlotSpaceAnnotation(double x, double y) : anchorX(x), anchorY(y) {}
    double anchorX, anchorY;
    Point displacement;
    std::shared_ptr<Layer> contentLayer;
};

class Graph {
public:
    Graph();
    // Around the plot-area frame, then inside it around the plot area.
    EdgeInsets padding, plotAreaPadding;
    PlotSpace& defaultPlotSpace() { return plotSpace_; }
    Axis& xAxis() { return xAxis_; }
    Axis& yAxis() { return yAxis_; }

    void addPlot(std::shared_ptr<ScatterPlot> plot);
    void removePlot(const ScatterPlot* plot);
    std::shared_ptr<ScatterPlot> plotWithIdentifier(const std::string& identifier) const;
    const std::vector<std::shared_ptr<ScatterPlot>>& allPlots() const { return plots_; }
    void reloadData();

    void addAnnotation(std::shared_ptr<PlotSpaceAnnotation> a);
    void removeAnnotation(const PlotSpaceAnnotation* a);
    bool hasAnnotation(const PlotSpaceAnnotation* a) const;
    const std::vector<std::shared_ptr<PlotSpaceAnnotation>>& annotations() const { return annotations_; }

    // The plot area in the hosting view's bounds for a graph of that size.
    Rect plotAreaRect(Size graphSize) const;

private:
    PlotSpace plotSpace_;
    Axis xAxis_{true}, yAxis_{false};
    std::vector<std::shared_ptr<ScatterPlot>> plots_;
    std::vector<std::shared_ptr<PlotSpaceAnnotation>> annotations_;
};

class GraphHostingView : public View {
public:
    explicit GraphHostingView(const Rect& frame);
    std::string className() const override { return "GraphHostingView"; }
    std::shared_ptr<Graph> hostedGraph() const { return graph_; }
    void setHostedGraph(std::shared_ptr<Graph> g) { graph_ = std::move(g), setNeedsDisplay(); }
    // Texts of the axis labels and annotations, for the driver's expectations.
    std::string displayText() const override;

    // Plot space and view (bounds) coordinates.
    Point viewPointForPlotPoint(Point plot) const;
    Point plotPointForViewPoint(Point view) const;

    void drawRect(Painter& painter, const Rect& rect) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    std::shared_ptr<Graph> graph_;
};

}  // namespace ui::chart
