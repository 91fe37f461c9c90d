#include "AppShell/GuideView.h"

#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TextView.h"

GuideView::GuideView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    const double y = frame.origin.y;
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect{0, y + 10, 300, 20});
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->setTextColor(ui::Color::rgb255(42, 160, 6));
    titleLabel_->setFont(ui::Font::boldSystemFontOfSize(20));
    titleLabel_->setShadowColor(ui::Color::whiteColor());
    titleLabel_->setShadowOffset({0, 1});
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(titleLabel_);

    contextView_ = std::make_shared<ui::TextView>(ui::Rect{6, y + 172, frame.width() - 10, 170});
    contextView_->setBackgroundColor(ui::Color::clear());
    contextView_->textColor = ui::Color(0.149, 0.212, 0.267);
    contextView_->setFont(ui::Font::systemFontOfSize(14));
    contextView_->setEditable(false);
    contextView_->scrollEnabled = false;
    addSubview(contextView_);

    imageView_ = std::make_shared<ui::ImageView>(ui::Rect{48, y + 40, 200, 140});
    imageView_->setBackgroundColor(ui::Color::clear());
    addSubview(imageView_);
}
