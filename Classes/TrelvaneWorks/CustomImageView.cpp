#include "TrelvaneWorks/CustomImageView.h"

CustomImageView::CustomImageView(const ui::Rect& frame)
    : ui::ImageView(frame), coverImageView_(std::make_shared<ui::ImageView>(bounds())) {
    addSubview(coverImageView_);
}

void CustomImageView::coverWithImage(std::shared_ptr<const ui::Image> image, ui::ContentMode mode, double percent) {
    if (!image || percent < 0 || percent > 1) return;
    coverImageView_->setImage(std::move(image));
    coverImageView_->setClipsToBounds(true);
    const ui::Rect b = bounds();
    const double x = b.x(), y = b.y(), w = b.width(), h = b.height();
    const double p = percent, q = 1 - percent;
    ui::Rect cover;
    switch (mode) {
    case ui::ContentMode::Center: cover = ui::Rect(q * w / 2, q * h / 2, p * w, p * h); break;
    case ui::ContentMode::Top: cover = ui::Rect(0, 0, w, p * h); break;
    case ui::ContentMode::Bottom: cover = ui::Rect(0, q * h, w, p * h); break;
    case ui::ContentMode::Left: cover = ui::Rect(0, 0, p * w, h); break;
    case ui::ContentMode::Right: cover = ui::Rect(q * w, 0, p * w, h); break;
    case ui::ContentMode::TopLeft: cover = ui::Rect(0, 0, p * w, p * h); break;
    case ui::ContentMode::TopRight: cover = ui::Rect(q * w, 0, p * w, p * h); break;
    case ui::ContentMode::BottomLeft: cover = ui::Rect(0, q * h, p * w, p * h); break;
    case ui::ContentMode::BottomRight: cover = ui::Rect(q * w, q * h, p * w, p * h); break;
    default: cover = ui::Rect(x, y, w, h); break;
    }
    coverImageView_->setFrame(cover);
}
