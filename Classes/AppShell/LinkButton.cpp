#include "AppShell/LinkButton.h"

#include <cmath>

#include "UI/Label.h"

LinkButton::LinkButton(const ui::Rect& frame, double m) : ui::Control(frame), leftMargin_(m) {
    double top = std::floor((frame.size.height - 15) / 2);
    lblTitle_ = std::make_shared<ui::Label>(ui::Rect{m, top, frame.size.width - 2 * m, 15});
    lblTitle_->setBackgroundColor(ui::Color::clear());
    lblTitle_->setTextColor(ui::Color::black());
    lblTitle_->setFont(ui::Font::boldSystemFontOfSize(13));
    lblTitle_->setUserInteractionEnabled(false);
    addSubview(lblTitle_);
    vLine_ = std::make_shared<ui::View>(ui::Rect{m, top + 15, frame.size.width - 2 * m, 1});
    vLine_->setBackgroundColor(ui::Color::black());
    vLine_->setUserInteractionEnabled(false);
    addSubview(vLine_);
}

std::string LinkButton::displayText() const { return lblTitle_->text(); }

void LinkButton::sizeToFit() {
    lblTitle_->sizeToFit();
    double w = lblTitle_->frame().size.width;
    ui::Rect f = frame();
    f.size.width = w + 2 * leftMargin_;
    setFrame(f);
    ui::Rect l = vLine_->frame();
    l.size.width = w;
    vLine_->setFrame(l);
}
