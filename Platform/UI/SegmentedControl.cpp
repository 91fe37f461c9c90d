#include "UI/SegmentedControl.h"

#include <algorithm>

#include "UI/Painter.h"

namespace ui {

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) : Control(Rect()) {
    for (auto& t : titles) segments_.push_back({t, nullptr, true, 0});
    View::setFrame(Rect(0, 0, std::max<double>(1, double(titles.size())) * 60, 44));
    setOpaque(false);
}

std::string SegmentedControl::displayText() const {
    std::string out;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        if (i) out += "|";
        out += int(i) == selected_ ? "[" + segments_[i].title + "]" : segments_[i].title;
    }
    return out;
}

void SegmentedControl::insertSegment(const std::string& title, std::size_t index, bool) {
    index = std::min(index, segments_.size());
    segments_.insert(segments_.begin() + std::ptrdiff_t(index), Segment{title, nullptr, true, 0});
    if (selected_ >= int(index)) ++selected_;
    setNeedsDisplay();
}
void SegmentedControl::insertSegment(std::shared_ptr<const Image> image, std::size_t index, bool) {
    index = std::min(index, segments_.size());
    segments_.insert(segments_.begin() + std::ptrdiff_t(index), Segment{{}, std::move(image), true, 0});
    if (selected_ >= int(index)) ++selected_;
    setNeedsDisplay();
}
void SegmentedControl::removeSegment(std::size_t index, bool) {
    if (index >= segments_.size()) return;
    segments_.erase(segments_.begin() + std::ptrdiff_t(index));
    if (selected_ == int(index)) selected_ = NoSegment;
    else if (selected_ > int(index)) --selected_;
    setNeedsDisplay();
}
void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = NoSegment;
    setNeedsDisplay();
}
void SegmentedControl::setTitle(const std::string& t, std::size_t s) {
    if (s < segments_.size()) segments_[s].title = t, segments_[s].image = nullptr, setNeedsDisplay();
}
std::string SegmentedControl::titleForSegment(std::size_t s) const { return s < segments_.size() ? segments_[s].title : ""; }
void SegmentedControl::setImage(std::shared_ptr<const Image> i, std::size_t s) {
    if (s < segments_.size()) segments_[s].image = std::move(i), segments_[s].title.clear(), setNeedsDisplay();
}
void SegmentedControl::setEnabled(bool e, std::size_t s) {
    if (s < segments_.size()) segments_[s].enabled = e, setNeedsDisplay();
}
bool SegmentedControl::isEnabledForSegment(std::size_t s) const { return s < segments_.size() && segments_[s].enabled; }
void SegmentedControl::setWidth(double w, std::size_t s) {
    if (s < segments_.size()) segments_[s].width = w, setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    if (index < NoSegment || index >= int(segments_.size())) return;
    selected_ = index;
    setNeedsDisplay();
}

Rect SegmentedControl::segmentRect(std::size_t s) const {
    Rect b = bounds();
    double fixed = 0;
    int flexible = 0;
    for (auto& seg : segments_) seg.width > 0 ? fixed += seg.width : ++flexible;
    double each = flexible ? std::max(0.0, b.width() - fixed) / flexible : 0;
    double x = b.x();
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        double w = segments_[i].width > 0 ? segments_[i].width : each;
        if (i == s) return Rect(x, b.y(), w, b.height());
        x += w;
    }
    return Rect();
}

int SegmentedControl::segmentAtPoint(Point p) const {
    for (std::size_t i = 0; i < segments_.size(); ++i)
        if (segmentRect(i).contains(p)) return int(i);
    return NoSegment;
}

void SegmentedControl::endTracking(const Touch* touch, const Event* event) {
    if (!touch) return;
    int s = segmentAtPoint(touch->locationInView(this));
    if (s == NoSegment || !segments_[std::size_t(s)].enabled) return;
    if (s == selected_ && !momentary) return;
    selected_ = s;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged, event);
    if (momentary) selected_ = NoSegment;
}

void SegmentedControl::drawRect(Painter& p, const Rect& rect) {
    p.setFillColor(Color::white(0.96));
    p.beginPath();
    p.addRoundedRect(rect.insetBy(0.5, 0.5), 5);
    p.fillPath();
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        Rect r = segmentRect(i);
        bool sel = int(i) == selected_;
        if (sel) {
            p.setFillColor(tintColor);
            p.fillRect(r.insetBy(1, 1));
        }
        if (segments_[i].image) {
            p.drawImage(*segments_[i].image, r, ContentMode::Center);
        } else {
            Font f = Font::boldSystemFontOfSize(13);
            double h = sizeWithFont("X", f).height;
            p.setFillColor(sel ? tintColor.readableText() : Color::white(0.3, segments_[i].enabled ? 1 : 0.5));
            p.drawText(segments_[i].title, Rect(r.x(), r.y() + (r.height() - h) / 2, r.width(), 0), f,
                       LineBreakMode::Clip, TextAlignment::Center, 1);
        }
        if (i > 0) {
            p.setStrokeColor(Color::white(0.6));
            p.beginPath();
            p.moveTo({r.x(), r.y()});
            p.lineTo({r.x(), r.maxY()});
            p.strokePath();
        }
    }
    p.setStrokeColor(Color::white(0.6));
    p.setLineWidth(1);
    p.beginPath();
    p.addRoundedRect(rect.insetBy(0.5, 0.5), 5);
    p.strokePath();
}

}  // namespace ui
