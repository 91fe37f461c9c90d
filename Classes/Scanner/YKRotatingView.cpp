/*
 * Shows one picture and turns it by a chain of animations, each of which starts the next from its
 * completion. The stopped flag links the methods: start clears it and begins the chain, stop sets
 * it, and the completion reads it to decide whether to go on.
 */
#include "Scanner/YKRotatingView.h"

#include <numbers>

#include "UI/Animation.h"
#include "UI/ImageView.h"

YKRotatingView::YKRotatingView(const ui::Rect& frame) : ui::View(frame) {
    imageView_ = std::make_shared<ui::ImageView>(bounds());
    imageView_->setImage(ui::Image::imageNamed("Barcode.bundle/yk_rotating_gray.png"));
    addSubview(imageView_);
}

void YKRotatingView::start() {
    // A second start while running would otherwise add another turn on top of the current one.
    if (!stopped_) return;
    stopped_ = false;
    imageView_->setImage(ui::Image::imageNamed("Barcode.bundle/yk_rotating.png"));
    turn();
}

void YKRotatingView::stop() {
    stopped_ = true;
    imageView_->setImage(ui::Image::imageNamed("Barcode.bundle/yk_rotating_gray.png"));
}

void YKRotatingView::turn() {
    auto rotation = ui::BasicAnimation::animationWithKeyPath("transform.rotation.z");
    rotation->fromValue = 0.0;
    rotation->toValue = 2 * std::numbers::pi;
    rotation->duration = 4;
    // Constant speed, so that successive turns join without a visible pause.
    rotation->timingFunction = ui::TimingFunction::linear();
    // The next turn begins when this one ends, unless the indicator was stopped meanwhile.
    rotation->completion = [weak = std::weak_ptr<ui::View>(weak_from_this())](bool) {
        auto self = std::static_pointer_cast<YKRotatingView>(weak.lock());
        if (!self) return;
        self->layer().removeAllAnimations();
        if (!self->stopped_) self->turn();
    };
    layer().addAnimation(rotation, "rotationAnimation");
}
