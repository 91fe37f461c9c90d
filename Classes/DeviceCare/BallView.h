#pragma once
// The game's ball: "bb_ball.png" scaled to the view.
#include <vector>

#include "UI/ImageView.h"

class BallView : public ui::ImageView {
public:
    explicit BallView(const ui::Rect& frame);
    std::string className() const override { return "BallView"; }

    // Moves the centre along the points, evenly, over half of `time` (the first `len` points).
    void move(const std::vector<ui::Point>& points, double time, std::size_t len);
};
