/*
 * Runs the bar animation as a chain of background steps. start() raises the shared flag and queues
 * the first step; each step that finds the flag raised writes random lengths into the shared
 * table, posts a redraw to the main queue and queues its successor. drawRect copies the table
 * under the same mutex and strokes one line for each bar.
 */
#include "Scanner/YKEqualizerView.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <random>

#include "Foundation/DispatchQueue.h"
#include "UI/Painter.h"

namespace {

// The lengths every bar view shares, written by the background steps and read by the drawing.
struct Lengths {
    std::mutex mu;
    std::array<int, YKEqualizerView::kMaxLines> values{};
};
Lengths& lengths() {
    static Lengths l;
    return l;
}

}  // namespace

YKEqualizerView::YKEqualizerView(const ui::Rect& frame) : ui::View(frame) { setBackgroundColor(ui::Color::clear()); }

YKEqualizerView::~YKEqualizerView() { animating_->store(false); }

void YKEqualizerView::setLinesCount(int count) { linesCount_ = std::clamp(count, 0, kMaxLines); }

void YKEqualizerView::start() {
    if (animating_->load()) return;
    setHidden(false);
    animating_->store(true);
    // Queued work owns the flag but holds the view weakly, so a late step can still read the flag
    // once the view is gone. The line count is copied: a later setLinesCount changes what is
    // drawn, not how many lengths this run renews.
    fnd::DispatchQueue::global()->async([view = weak_from_this(), animating = animating_, lines = linesCount_] {
        step(view, animating, lines);
    });
}

void YKEqualizerView::stop() {
    animating_->store(false);
    setHidden(true);
}

void YKEqualizerView::step(std::weak_ptr<ui::View> view, std::shared_ptr<std::atomic<bool>> animating, int lines) {
    if (!animating->load()) return;
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> draw(0, 29);
    {
        std::lock_guard g(lengths().mu);
        for (int i = 0; i < lines; ++i) {
            // Draws below 10 are thrown away, which leaves 10 to 29: a 7 is drawn again, a 23
            // stands.
            int length = draw(random);
            while (length < 10) length = draw(random);
            lengths().values[std::size_t(i)] = length;
        }
    }
    fnd::DispatchQueue::main()->async([view] {
        if (auto v = view.lock()) v->setNeedsDisplay();
    });
    fnd::DispatchQueue::global()->after(0.2, [view, animating, lines] { step(view, animating, lines); });
}

void YKEqualizerView::drawRect(ui::Painter& painter, const ui::Rect&) {
    std::array<int, kMaxLines> values;
    {
        std::lock_guard g(lengths().mu);
        values = lengths().values;
    }
    painter.setStrokeColor(ui::Color::green());
    painter.setLineWidth(2);
    for (int i = 0; i < linesCount_; ++i) {
        painter.beginPath();
        // Rows lie 5 apart from y = 2, so the sixth bar is at 27.
        painter.moveTo({0, 5.0 * i + 2});
        painter.lineTo({double(values[std::size_t(i)]), 5.0 * i + 2});
        painter.strokePath();
    }
}
