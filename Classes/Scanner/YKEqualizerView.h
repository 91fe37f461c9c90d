#pragma once
// A small bar animation: six green bars of random lengths, drawn anew five times a second while it
// runs. Nothing shows one now; the scan frame keeps a place for it.
#include <atomic>

#include "UI/View.h"

class YKEqualizerView : public ui::View {
public:
    static constexpr int kMaxLines = 6;

    explicit YKEqualizerView(const ui::Rect& frame);
    ~YKEqualizerView() override;
    std::string className() const override { return "YKEqualizerView"; }

    void start();
    void stop();
    bool isAnimating() const { return animating_->load(); }
    int linesCount() const { return linesCount_; }
    // At most six: the lengths live in one table of six that every bar view shares.
    void setLinesCount(int count);

    void drawRect(ui::Painter& painter, const ui::Rect& rect) override;

private:
    // Draws new lengths, asks for a redraw and comes again after 0.2 s, while running.
    static void step(std::weak_ptr<ui::View> view, std::shared_ptr<std::atomic<bool>> animating, int lines);
    std::shared_ptr<std::atomic<bool>> animating_ = std::make_shared<std::atomic<bool>>(false);
    int linesCount_ = kMaxLines;
};
