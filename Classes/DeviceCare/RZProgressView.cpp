/*
 * Shows progress by resizing a single fill picture over a fixed track; the fill starts with no
 * width and grows to the right.
 */
#include "DeviceCare/RZProgressView.h"

#include <algorithm>

#include "TrelvaneWorks/KitSupport.h"
#include "UI/Image.h"
#include "UI/ImageView.h"

RZProgressView::RZProgressView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    auto track = std::make_shared<ui::ImageView>(ui::Image::imageNamed("mm_progress_backgournd"));
    // Only the origin of the given frame survives; its width and height are replaced by the
    // track's.
    setFrame(ui::Rect(frame.x(), frame.y(), track->frame().width(), track->frame().height()));
    addSubview(track);
    fill_ = std::make_shared<ui::ImageView>(ui::Rect(12, 11, 0, 13));
    fill_->layer().setCornerRadius(8);
    fill_->setClipsToBounds(true);
    setProgressImage(kit::resizable(ui::Image::imageNamed("mm_progress.png"), {0, 8, 0, 8}));
    addSubview(fill_);
}

void RZProgressView::setProgressImage(std::shared_ptr<const ui::Image> image) { fill_->setImage(std::move(image)); }

void RZProgressView::setProgress(double progress) {
    // The raw value is kept and only the width is clamped: 0.5 gives 114.5, while 1.1 gives 229
    // although progress() still answers 1.1.
    progress_ = progress;
    const double width = std::clamp(progress, 0.0, 1.0) * kFillWidth;
    fill_->setFrame(ui::Rect(12, 11, width, 13));
}
