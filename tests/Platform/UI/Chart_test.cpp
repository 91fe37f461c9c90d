// The charting view: plot space to view coordinates, touches reported in plot coordinates, and what
// it draws (bands, plots with hidden ones left out, annotations).
#include <gtest/gtest.h>

#include "Platform/UI/UITest.h"
#include "UI/Chart.h"
#include "UI/Image.h"
#include "UI/Layer.h"
#include "UI/Renderer.h"

namespace {

using namespace ui::chart;

struct Line : ScatterPlotDataSource {
    std::vector<ui::Point> points;
    std::size_t numberOfRecordsForPlot(ScatterPlot&) override { return points.size(); }
    double numberForPlot(ScatterPlot&, int field, std::size_t i) override { return field == 0 ? points[i].x : points[i].y; }
};

struct Touches : PlotSpaceDelegate {
    std::vector<std::pair<char, ui::Point>> seen;
    bool shouldHandlePointingDeviceDownEvent(PlotSpace&, ui::Point p) override { return seen.push_back({'d', p}), true; }
    bool shouldHandlePointingDeviceDraggedEvent(PlotSpace&, ui::Point p) override { return seen.push_back({'m', p}), true; }
    bool shouldHandlePointingDeviceUpEvent(PlotSpace&, ui::Point p) override { return seen.push_back({'u', p}), true; }
};

class Chart : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        host = std::make_shared<GraphHostingView>(ui::Rect(0, 0, 120, 120));
        graph = std::make_shared<Graph>();
        graph->padding = ui::EdgeInsets{5, 5, 5, 5};
        graph->plotAreaPadding = ui::EdgeInsets{5, 5, 5, 5};  // plot area (10, 10, 100, 100)
        graph->defaultPlotSpace().xRange = {0, 10};
        graph->defaultPlotSpace().yRange = {0, 50};
        host->setHostedGraph(graph);
        window->addSubview(host);
    }
    std::shared_ptr<GraphHostingView> host;
    std::shared_ptr<Graph> graph;
};

}  // namespace

TEST_F(Chart, PlotSpaceMapsOntoThePlotAreaWithYUp) {
    struct Case {
        ui::Point plot, view;
    } cases[] = {{{0, 0}, {10, 110}}, {{10, 50}, {110, 10}}, {{5, 25}, {60, 60}}, {{-1, 60}, {0, -10}}};
    for (auto& c : cases) {
        EXPECT_EQ(host->viewPointForPlotPoint(c.plot), c.view);
        EXPECT_EQ(host->plotPointForViewPoint(c.view), c.plot);
    }
}

TEST_F(Chart, TouchesReachTheDelegateInPlotCoordinates) {
    Touches t;
    graph->defaultPlotSpace().delegate = &t;
    auto f = down({60, 60});
    move(f, {110, 110});
    up(f);
    ASSERT_EQ(t.seen.size(), 3u);
    EXPECT_EQ(t.seen[0], std::make_pair('d', ui::Point{5, 25}));
    EXPECT_EQ(t.seen[1], std::make_pair('m', ui::Point{10, 0}));
    EXPECT_EQ(t.seen[2].first, 'u');
}

TEST_F(Chart, DrawsBandsVisiblePlotsAndAnnotations) {
    graph->yAxis().backgroundBands.push_back({{0, 10}, ui::Color::rgb255(0, 0, 255)});
    Line data;
    data.points = {{0, 25}, {10, 25}};
    auto line = std::make_shared<ScatterPlot>("line");
    line->dataLineStyle = {ui::Color::rgb255(255, 0, 0), 4, {}};
    line->dataSource = &data;
    graph->addPlot(line);
    Line other;
    other.points = {{5, 0}, {5, 50}};
    auto hidden = std::make_shared<ScatterPlot>("hidden");
    hidden->dataLineStyle = {ui::Color::rgb255(0, 255, 0), 4, {}};
    hidden->dataSource = &other;
    hidden->hidden = true;
    graph->addPlot(hidden);
    graph->reloadData();
    auto label = std::make_shared<ui::TextLayer>();
    label->setBounds(ui::Rect(0, 0, 60, 15));
    label->string = "Daily usage";
    auto note = std::make_shared<PlotSpaceAnnotation>(5, 40);
    note->contentLayer = label;
    graph->addAnnotation(note);

    auto image = ui::renderImage(*host, 1);
    EXPECT_EQ(image->pixelAt(30, 60), ui::rgba(255, 0, 0));   // the line at y 25
    EXPECT_EQ(image->pixelAt(30, 105), ui::rgba(0, 0, 255));  // the band below y 10
    EXPECT_NE(image->pixelAt(60, 40), ui::rgba(0, 255, 0));   // the hidden plot
    EXPECT_EQ(host->displayText(), "Daily usage");
    graph->removeAnnotation(note.get());
    EXPECT_EQ(host->displayText(), "");
    EXPECT_EQ(graph->plotWithIdentifier("hidden"), hidden);
    graph->removePlot(hidden.get());
    EXPECT_EQ(graph->plotWithIdentifier("hidden"), nullptr);
}
