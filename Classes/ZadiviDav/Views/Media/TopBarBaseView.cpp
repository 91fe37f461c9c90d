/*
 * Builds a top bar whose three buttons exist from construction but start hidden, so actions can be
 * attached before a screen reveals them. The title is the exception: its label is created by the
 * first setUpTitle call, and titleLabel() returns null until then. Buttons and title are children
 * of the bar image, so their frames are relative to it.
 */
#include "ZadiviDav/Views/Media/TopBarBaseView.h"

#include "Foundation/Bundle.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

TopBarBaseView::TopBarBaseView(const ui::Rect& frame) : ui::View(frame) {
    imageTopBar_ = std::make_shared<ui::ImageView>(ui::Rect{frame.origin.x, frame.origin.y, frame.width(), 44});
    imageTopBar_->setBackgroundColor(ui::Color::clear());
    imageTopBar_->setImage(ui::Image::imageNamed("TranslucentBar.png"));
    // Image views ignore touches by default, and that would also cut off the buttons placed inside
    // this one.
    imageTopBar_->setUserInteractionEnabled(true);
    addSubview(imageTopBar_);

    btnCancel_ = std::make_shared<ui::Button>(ui::Rect{220, 7, 80, 30});
    btnCancel_->setBackgroundColor(ui::Color::whiteColor());
    btnCancel_->setTitle(fnd::localizedString("Cancel"));
    btnCancel_->setTitleColor(ui::Color::black());
    btnCancel_->setHidden(true);

    btnBack_ = std::make_shared<ui::Button>(ui::Rect{7, 7, 50, 30});
    btnBack_->setBackgroundColor(ui::Color::clear());
    btnBack_->setBackgroundImage(ui::Image::imageNamed("btnFullScreenBack.png"));
    btnBack_->setAccessibilityLabel(fnd::localizedString("Back"));
    btnBack_->setHidden(true);

    // Done has the same frame as Cancel, x 220 to 300, and is added after it. If both were
    // visible, Done would cover Cancel, so a screen should show one at a time.
    btnDone_ = std::make_shared<ui::Button>(ui::Rect{220, 7, 80, 30});
    btnDone_->setBackgroundColor(ui::Color::blue());
    btnDone_->setTitle(fnd::localizedString("done"));
    btnDone_->setTitleColor(ui::Color::whiteColor());
    btnDone_->setHidden(true);

    for (auto& b : {btnCancel_, btnBack_, btnDone_}) imageTopBar_->addSubview(b);
}

void TopBarBaseView::setUpTitle(const std::string& title, const ui::Font& font, const ui::Color& textColor) {
    if (!title_) {
        title_ = std::make_shared<ui::Label>(ui::Rect{110, 7, 100, 30});
        title_->setBackgroundColor(ui::Color::clear());
        title_->setTextAlignment(ui::TextAlignment::Center);
        imageTopBar_->addSubview(title_);
    }
    // Style and text are applied on every call, whether the label is new or already there.
    title_->setFont(font);
    title_->setTextColor(textColor);
    title_->setText(title);
}

void TopBarBaseView::addBtnBackTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnBack_->addTarget(owner, std::move(action), events);
}

void TopBarBaseView::addBtnDoneTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnDone_->addTarget(owner, std::move(action), events);
}
