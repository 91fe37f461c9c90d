#pragma once
// An image view (the track) with a clipped cover image over a share of it, as the battery and
// memory gauges show their level.
#include <memory>

#include "UI/ImageView.h"

class CustomImageView : public ui::ImageView {
public:
    explicit CustomImageView(const ui::Rect& frame);
    std::string className() const override { return "CustomImageView"; }

    // Shows `image` over the share `percent` (0 to 1) of the bounds, placed by `mode`. A missing
    // image or a share outside 0 to 1 leaves the cover as it is.
    void coverWithImage(std::shared_ptr<const ui::Image> image, ui::ContentMode mode, double percent);
    const std::shared_ptr<ui::ImageView>& coverImageView() const { return coverImageView_; }

private:
    std::shared_ptr<ui::ImageView> coverImageView_;
};
