#include "AppShell/BindTipView.h"

#include "UI/Button.h"
#include "UI/Label.h"

BindTipView::BindTipView(const ui::Rect& frame) : ui::ImageView(frame) {
    setClipsToBounds(true);
    setUserInteractionEnabled(true);
    setImage(ui::Image::imageNamed("tips.png")->stretchableImage(0, 15));
    lblContent_ = std::make_shared<ui::Label>(ui::Rect{13, 9, 280, frame.size.height - 19});
    lblContent_->setBackgroundColor(ui::Color::clear());
    lblContent_->setTextColor(ui::Color::rgb255(157, 121, 79));
    lblContent_->setFont(ui::Font::boldSystemFontOfSize(12));
    lblContent_->setNumberOfLines(0);
    addSubview(lblContent_);
    auto line = std::make_shared<ui::ImageView>(ui::Rect{293, 0, 2, 35});
    line->setImage(ui::Image::imageNamed("tips_line.png"));
    addSubview(line);
    btnClose_ = std::make_shared<ui::Button>(ui::Rect{289, -2, 35, 35});
    btnClose_->setBackgroundImage(ui::Image::imageNamed("tips_close.png"));
    addSubview(btnClose_);
}

void BindTipView::sizeToFit() {
    lblContent_->sizeToFit();
    ui::Rect f = frame();
    f.size.height = lblContent_->frame().size.height + 19;
    setFrame(f);
}
