#include "UI/Chart.h"

#include <algorithm>

#include "UI/Event.h"
#include "UI/Layer.h"
#include "UI/Painter.h"
#include "UI/Renderer.h"

namespace ui::chart {

void ScatterPlot::reloadData() {
    points_.clear();
    symbols_.clear();
    if (!dataSource) return;
    const std::size_t n = dataSource->numberOfRecordsForPlot(*this);
    points_.reserve(n);
    symbols_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Both fields of a record are asked in order, x first, as the owners rely on.
        const double x = dataSource->numberForPlot(*this, 0, i);
        const double y = dataSource->numberForPlot(*this, 1, i);
        points_.push_back({x, y});
    }
    for (std::size_t i = 0; i < n; ++i) symbols_.push_back(dataSource->symbolForScatterPlot(*this, i));
}

Graph::Graph() = default;

void Graph::addPlot(std::shared_ptr<ScatterPlot> plot) {
    if (plot && std::find(plots_.begin(), plots_.end(), plot) == plots_.end()) plots_.push_back(std::move(plot));
}

void Graph::removePlot(const ScatterPlot* plot) {
    std::erase_if(plots_, [plot](const auto& p) { return p.get() == plot; });
}

std::shared_ptr<ScatterPlot> Graph::plotWithIdentifier(const std::string& identifier) const {
    for (auto& p : plots_)
        if (p->identifier == identifier) return p;
    return nullptr;
}

void Graph::reloadData() {
    for (auto& p : std::vector<std::shared_ptr<ScatterPlot>>(plots_)) p->reloadData();
}

void Graph::addAnnotation(std::shared_ptr<PlotSpaceAnnotation> a) {
    if (a && !hasAnnotation(a.get())) annotations_.push_back(std::move(a));
}

void Graph::removeAnnotation(const PlotSpaceAnnotation* a) {
    std::erase_if(annotations_, [a](const auto& x) { return x.get() == a; });
}

bool Graph::hasAnnotation(const PlotSpaceAnnotation* a) const {
    return std::any_of(annotations_.begin(), annotations_.end(), [a](const auto& x) { return x.get() == a; });
}

Rect Graph::plotAreaRect(Size s) const {
    const double left = padding.left + plotAreaPadding.left, top = padding.top + plotAreaPadding.top;
    const double w = s.width - padding.left - padding.right - plotAreaPadding.left - plotAreaPadding.right;
    const double h = s.height - padding.top - padding.bottom - plotAreaPadding.top - plotAreaPadding.bottom;
    return Rect(left, top, std::max(0.0, w), std::max(0.0, h));
}

GraphHostingView::GraphHostingView(const Rect& frame) : View(frame) { setBackgroundColor(Color::clear()); }

std::string GraphHostingView::displayText() const {
    if (!graph_) return {};
    std::string out;
    auto add = [&out](const std::string& t) {
        if (t.empty()) return;
        if (!out.empty()) out += ' ';
        out += t;
    };
    for (auto& l : graph_->yAxis().labels) add(l.text);
    for (auto& l : graph_->xAxis().labels) add(l.text);
    for (auto& a : graph_->annotations())
        if (auto* t = dynamic_cast<TextLayer*>(a->contentLayer.get()); t && !t->isHidden()) add(t->string);
    return out;
}

Point GraphHostingView::viewPointForPlotPoint(Point p) const {
    if (!graph_) return p;
    Rect area = graph_->plotAreaRect(bounds().size);
    const PlotSpace& s = const_cast<Graph&>(*graph_).defaultPlotSpace();
    const double fx = s.xRange.length != 0 ? (p.x - s.xRange.location) / s.xRange.length : 0;
    const double fy = s.yRange.length != 0 ? (p.y - s.yRange.location) / s.yRange.length : 0;
    return {area.x() + fx * area.width(), area.maxY() - fy * area.height()};
}

Point GraphHostingView::plotPointForViewPoint(Point v) const {
    if (!graph_) return v;
    Rect area = graph_->plotAreaRect(bounds().size);
    const PlotSpace& s = const_cast<Graph&>(*graph_).defaultPlotSpace();
    const double fx = area.width() > 0 ? (v.x - area.x()) / area.width() : 0;
    const double fy = area.height() > 0 ? (area.maxY() - v.y) / area.height() : 0;
    return {s.xRange.location + fx * s.xRange.length, s.yRange.location + fy * s.yRange.length};
}

namespace {

void applyLine(Painter& p, const LineStyle& l) {
    p.setStrokeColor(l.color);
    p.setLineWidth(l.width);
    p.setLineDash(l.dash);
}

}  // namespace

void GraphHostingView::drawRect(Painter& p, const Rect&) {
    if (!graph_) return;
    Graph& g = *graph_;
    const Rect area = g.plotAreaRect(bounds().size);
    auto at = [this](double x, double y) { return viewPointForPlotPoint({x, y}); };
    const PlotSpace& space = g.defaultPlotSpace();

    // Bands behind everything: x bands span the area's height, y bands its width.
    for (auto& b : g.xAxis().backgroundBands) {
        Point a = at(b.range.location, 0), c = at(b.range.end(), 0);
        p.setFillColor(b.fill);
        p.fillRect(Rect(a.x, area.y(), c.x - a.x, area.height()));
    }
    for (auto& b : g.yAxis().backgroundBands) {
        Point a = at(0, b.range.location), c = at(0, b.range.end());
        p.setFillColor(b.fill);
        p.fillRect(Rect(area.x(), c.y, area.width(), a.y - c.y));
    }

    // Axis lines and ticks: a tick starts on the axis and runs its length along the tick direction.
    auto drawAxis = [&](Axis& axis) {
        const double sign = axis.tickDirection == TickDirection::Positive ? 1 : -1;
        if (axis.axisLineStyle) {
            applyLine(p, *axis.axisLineStyle);
            p.beginPath();
            if (axis.horizontal) {
                p.moveTo(at(space.xRange.location, axis.orthogonalCoordinate));
                p.lineTo(at(space.xRange.end(), axis.orthogonalCoordinate));
            } else {
                p.moveTo(at(axis.orthogonalCoordinate, space.yRange.location));
                p.lineTo(at(axis.orthogonalCoordinate, space.yRange.end()));
            }
            p.strokePath();
        }
        applyLine(p, axis.majorTickLineStyle);
        for (double loc : axis.majorTickLocations) {
            p.beginPath();
            if (axis.horizontal) {
                Point s = at(loc, axis.orthogonalCoordinate);
                p.moveTo(s);
                p.lineTo({s.x, s.y - sign * axis.majorTickLength});
            } else {
                Point s = at(axis.orthogonalCoordinate, loc);
                p.moveTo(s);
                p.lineTo({s.x + sign * axis.majorTickLength, s.y});
            }
            p.strokePath();
        }
        p.setLineDash({});
    };
    drawAxis(g.yAxis());
    drawAxis(g.xAxis());

    // Plots stay inside the plot area, with room for a symbol on its edge.
    p.save();
    p.clipToRect(area.insetBy(-3, -3));
    for (auto& plot : g.allPlots()) {
        if (plot->hidden || plot->points().empty()) continue;
        const auto& pts = plot->points();
        if (plot->areaFill && pts.size() > 1) {
            p.setFillColor(*plot->areaFill);
            p.beginPath();
            p.moveTo(at(pts.front().x, plot->areaBaseValue));
            for (auto& q : pts) p.lineTo(at(q.x, q.y));
            p.lineTo(at(pts.back().x, plot->areaBaseValue));
            p.closePath();
            p.fillPath();
        }
        if (plot->dataLineStyle.width > 0 && pts.size() > 1) {
            applyLine(p, plot->dataLineStyle);
            p.beginPath();
            p.moveTo(at(pts.front().x, pts.front().y));
            for (std::size_t i = 1; i < pts.size(); ++i) p.lineTo(at(pts[i].x, pts[i].y));
            p.strokePath();
            p.setLineDash({});
        }
        const auto& symbols = plot->symbols();
        for (std::size_t i = 0; i < pts.size() && i < symbols.size(); ++i) {
            if (!symbols[i]) continue;
            const PlotSymbol& s = *symbols[i];
            Point c = at(pts[i].x, pts[i].y);
            Rect r(c.x - s.size.width / 2, c.y - s.size.height / 2, s.size.width, s.size.height);
            p.setFillColor(s.fill);
            p.fillEllipse(r);
            if (s.line) {
                applyLine(p, *s.line);
                p.strokeEllipse(r);
            }
        }
    }
    p.restore();

    // Labels: the anchor is the axis point moved by the offset along the tick direction.
    auto drawLabels = [&](Axis& axis) {
        const double sign = axis.tickDirection == TickDirection::Positive ? 1 : -1;
        for (auto& l : axis.labels) {
            Point a = axis.horizontal ? at(l.location, axis.orthogonalCoordinate) : at(axis.orthogonalCoordinate, l.location);
            if (axis.horizontal) a.y -= sign * l.offset;
            else a.x += sign * l.offset;
            Size size = sizeWithFont(l.text, l.font);
            double x = l.alignment == TextAlignment::Right ? a.x - size.width
                       : l.alignment == TextAlignment::Left ? a.x
                                                            : a.x - size.width / 2;
            p.setFillColor(l.color);
            p.drawText(l.text, Rect(x, a.y - size.height / 2, size.width + 1, size.height + 1), l.font,
                       LineBreakMode::Clip, TextAlignment::Left, 1);
        }
    };
    drawLabels(g.xAxis());
    drawLabels(g.yAxis());

    for (auto& a : g.annotations()) {
        if (!a->contentLayer) continue;
        Point c = at(a->anchorX, a->anchorY);
        c.x += a->displacement.x;
        c.y -= a->displacement.y;
        Layer& layer = *a->contentLayer;
        p.save();
        // The layer is centred on the spot whatever position it was given.
        Size s = layer.bounds().size;
        p.translate(c.x - s.width / 2 - (layer.position().x - layer.anchorPoint().x * s.width),
                    c.y - s.height / 2 - (layer.position().y - layer.anchorPoint().y * s.height));
        drawLayer(layer, p);
        p.restore();
    }
}

namespace {
Point firstTouch(const GraphHostingView& v, const TouchSet& touches) {
    return touches.empty() ? Point{} : touches.front()->locationInView(&v);
}
}  // namespace

void GraphHostingView::touchesBegan(const TouchSet& touches, const Event&) {
    if (!graph_ || !graph_->defaultPlotSpace().delegate) return;
    graph_->defaultPlotSpace().delegate->shouldHandlePointingDeviceDownEvent(graph_->defaultPlotSpace(),
                                                                            plotPointForViewPoint(firstTouch(*this, touches)));
    setNeedsDisplay();
}

void GraphHostingView::touchesMoved(const TouchSet& touches, const Event&) {
    if (!graph_ || !graph_->defaultPlotSpace().delegate) return;
    graph_->defaultPlotSpace().delegate->shouldHandlePointingDeviceDraggedEvent(
        graph_->defaultPlotSpace(), plotPointForViewPoint(firstTouch(*this, touches)));
    setNeedsDisplay();
}

void GraphHostingView::touchesEnded(const TouchSet& touches, const Event&) {
    if (!graph_ || !graph_->defaultPlotSpace().delegate) return;
    graph_->defaultPlotSpace().delegate->shouldHandlePointingDeviceUpEvent(graph_->defaultPlotSpace(),
                                                                          plotPointForViewPoint(firstTouch(*this, touches)));
    setNeedsDisplay();
}

void GraphHostingView::touchesCancelled(const TouchSet& touches, const Event& event) { touchesEnded(touches, event); }

}  // namespace ui::chart
