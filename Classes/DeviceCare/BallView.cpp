/*
 * Draws the ball's picture and runs it along a path with a keyframe animation of its layer.
 */
#include "DeviceCare/BallView.h"

#include <algorithm>

#include "UI/Animation.h"
#include "UI/Image.h"

BallView::BallView(const ui::Rect& frame) : ui::ImageView(frame) {
    setImage(ui::Image::imageNamed("bb_ball.png"));
    setContentMode(ui::ContentMode::ScaleToFill);
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
}

void BallView::move(const std::vector<ui::Point>& points, double time, std::size_t len) {
    len = std::min(len, points.size());
    if (len == 0) return;
    auto path = ui::KeyframeAnimation::animationWithKeyPath("position");
    for (std::size_t i = 0; i < len; ++i) path->values.push_back(points[i]);
    path->duration = time / 2;
    // The animation changes only what is drawn, so the centre itself is set to the last point;
    // otherwise the ball would jump back at the end.
    setCenter(points[len - 1]);
    layer().addAnimation(path, "move");
}
