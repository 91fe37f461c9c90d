/*
 * Shows a pin picture and pulses it by a chain of one-second animations. start and stop only set
 * the flag and swap the picture; doScaling runs the chain, its completion calling it again until
 * the flag is found set.
 */
#include "Scanner/YKScaleView.h"

#include "UI/ImageView.h"

YKScaleView::YKScaleView(const ui::Rect& frame) : ui::View(frame) {
    imageView_ = std::make_shared<ui::ImageView>(bounds());
    imageView_->setImage(ui::Image::imageNamed("Barcode.bundle/yk_pin_gray.png"));
    addSubview(imageView_);
}

void YKScaleView::start() {
    if (!stopped_) return;
    stopped_ = false;
    counter_ = 0;
    imageView_->setImage(ui::Image::imageNamed("Barcode.bundle/yk_pin.png"));
}

void YKScaleView::stop() {
    stopped_ = true;
    imageView_->setImage(ui::Image::imageNamed("Barcode.bundle/yk_pin_gray.png"));
}

void YKScaleView::doScaling() {
    if (stopped_) return;
    // Alternates 1, 0, 1: after start the first step shrinks to 0.9, the second returns to full
    // size.
    counter_ = (counter_ + 1) % 2;
    const double scale = counter_ == 1 ? 0.9 : 1.0;
    std::weak_ptr<ui::View> weak = weak_from_this();
    ui::View::animate(
        1.0, [this, scale] { imageView_->setTransform(ui::Transform::scale(scale, scale)); },
        [weak](bool) {
            if (auto self = std::static_pointer_cast<YKScaleView>(weak.lock())) self->doScaling();
        });
}
