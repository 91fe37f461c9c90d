#pragma once
// Segments of titles or images; a tap selects one and sends value-changed (a momentary control
// springs back).
#include <memory>
#include <string>
#include <vector>

#include "UI/Control.h"
#include "UI/Image.h"

namespace ui {

enum class SegmentedControlStyle { Plain, Bordered, Bar, Bezeled };

class SegmentedControl : public Control {
public:
    static constexpr int NoSegment = -1;
    explicit SegmentedControl(const std::vector<std::string>& titles = {});
    std::string className() const override { return "SegmentedControl"; }
    std::string displayText() const override;
    // Nothing as a whole: each segment's title is read on its own, where it is drawn.
    std::string readableText() const override { return {}; }

    std::size_t numberOfSegments() const { return segments_.size(); }
    void insertSegment(const std::string& title, std::size_t index, bool animated = false);
    void insertSegment(std::shared_ptr<const Image> image, std::size_t index, bool animated = false);
    void removeSegment(std::size_t index, bool animated = false);
    void removeAllSegments();
    void setTitle(const std::string& title, std::size_t segment);
    std::string titleForSegment(std::size_t segment) const;
    void setImage(std::shared_ptr<const Image> image, std::size_t segment);
    using Control::setEnabled;  // the whole control
    void setEnabled(bool enabled, std::size_t segment);
    bool isEnabledForSegment(std::size_t segment) const;
    void setWidth(double width, std::size_t segment);

    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);
    bool momentary = false;
    SegmentedControlStyle segmentedControlStyle = SegmentedControlStyle::Plain;
    Color tintColor = Color(0.35, 0.45, 0.6);

    Rect segmentRect(std::size_t segment) const;
    int segmentAtPoint(Point p) const;
    void endTracking(const Touch* touch, const Event* event) override;
    void drawRect(Painter& painter, const Rect& rect) override;

private:
    struct Segment {
        std::string title;
        std::shared_ptr<const Image> image;
        bool enabled = true;
        double width = 0;
    };
    std::vector<Segment> segments_;
    int selected_ = NoSegment;
};

}  // namespace ui
