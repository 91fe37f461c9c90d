#pragma once
// An image view: an image (or its highlighted one) placed by the content mode; it can also cycle
// through animation images on the process clock.
#include <memory>
#include <vector>

#include "UI/Image.h"
#include "UI/View.h"

namespace ui {

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    // Sized to the image, at the origin.
    explicit ImageView(std::shared_ptr<const Image> image, std::shared_ptr<const Image> highlighted = nullptr);
    std::string className() const override { return "ImageView"; }
    std::string displayText() const override;  // "image:NAME", for the tree
    std::string readableText() const override { return {}; }

    std::shared_ptr<const Image> image() const { return image_; }
    void setImage(std::shared_ptr<const Image> image);
    std::shared_ptr<const Image> highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<const Image> image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h);

    void setAnimationImages(std::vector<std::shared_ptr<const Image>> images) { animationImages_ = std::move(images); }
    const std::vector<std::shared_ptr<const Image>>& animationImages() const { return animationImages_; }
    double animationDuration = 0;  // 0: a thirtieth of a second an image
    int animationRepeatCount = 0;  // 0: for ever
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;

    // The image drawn now.
    std::shared_ptr<const Image> displayedImage() const;
    Size sizeThatFits(Size size) const override;
    void drawRect(Painter& painter, const Rect& rect) override;

private:
    std::shared_ptr<const Image> image_, highlightedImage_;
    bool highlighted_ = false;
    std::vector<std::shared_ptr<const Image>> animationImages_;
    double animationStart_ = -1;
};

}  // namespace ui
