#include "PickerWheel.h"

#include <algorithm>
#include <cmath>

#include "UI/Painter.h"

PickerWheel::PickerWheel(const ui::Rect& frame) : ui::View(frame) { setBackgroundColor(ui::Color::whiteColor()); }

std::string PickerWheel::displayText() const {
    std::string out;
    for (int c = 0; c < numberOfComponents(); ++c) {
        if (c) out += " | ";
        if (numberOfRowsInComponent(c) > 0) out += components_[c][selected_[c]];
    }
    return out;
}

void PickerWheel::setComponents(std::vector<std::vector<std::string>> components) {
    components_ = std::move(components);
    selected_.assign(components_.size(), 0);
    setNeedsDisplay();
}

int PickerWheel::numberOfRowsInComponent(int c) const {
    return c >= 0 && c < numberOfComponents() ? int(components_[c].size()) : 0;
}

int PickerWheel::selectedRowInComponent(int c) const {
    return c >= 0 && c < numberOfComponents() ? selected_[c] : -1;
}

void PickerWheel::selectRow(int row, int c, bool) {
    const int rows = numberOfRowsInComponent(c);
    if (rows == 0) return;
    selected_[c] = std::clamp(row, 0, rows - 1);
    setNeedsDisplay();
}

void PickerWheel::touchesBegan(const ui::TouchSet& touches, const ui::Event&) {
    if (!touches.empty()) start_ = touches.front()->locationInView(this);
}

void PickerWheel::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
    if (touches.empty() || components_.empty()) return;
    const ui::Point end = touches.front()->locationInView(this);
    const int c = std::clamp(int(start_.x / (bounds().width() / numberOfComponents())), 0, numberOfComponents() - 1);
    // A swipe up moves on by the rows it covered; a tap above or below the band steps one row.
    int step = int(std::lround((start_.y - end.y) / kRowHeight));
    if (step == 0) {
        const double mid = bounds().height() / 2;
        if (end.y < mid - kRowHeight / 2) step = -1;
        if (end.y > mid + kRowHeight / 2) step = 1;
    }
    const int before = selected_[c];
    selectRow(before + step, c, true);
    if (selected_[c] != before && didSelectRow) didSelectRow(selected_[c], c);
}

void PickerWheel::drawRect(ui::Painter& p, const ui::Rect& rect) {
    ui::View::drawRect(p, rect);
    const double mid = bounds().height() / 2;
    p.setFillColor(ui::Color(0.85, 0.88, 0.95));
    p.fillRect(ui::Rect(0, mid - kRowHeight / 2, bounds().width(), kRowHeight));
    if (components_.empty()) return;
    const double w = bounds().width() / numberOfComponents();
    const ui::Font font = ui::Font::boldSystemFontOfSize(20);
    for (int c = 0; c < numberOfComponents(); ++c) {
        for (int r = 0; r < numberOfRowsInComponent(c); ++r) {
            const double y = mid - kRowHeight / 2 + (r - selected_[c]) * kRowHeight;
            if (y + kRowHeight < 0 || y > bounds().height()) continue;
            p.setFillColor(r == selected_[c] ? ui::Color::black() : ui::Color::gray());
            p.drawText(components_[c][r], ui::Rect(c * w, y + 10, w, kRowHeight), font, ui::LineBreakMode::TailTruncation,
                       ui::TextAlignment::Center, 1);
        }
    }
}
