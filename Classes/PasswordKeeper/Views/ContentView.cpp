/*
 * Builds a page with a titled green bar and one label inside the scrolling area. The constructor
 * makes the controls, and setContent later measures a text and fits the label to it.
 */
#include "PasswordKeeper/Views/ContentView.h"

#include "PasswordKeeper/Views/KeeperLook.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/ScrollView.h"
#include "UI/Text.h"

ContentView::ContentView(const ui::Rect& frame, const std::string& title) : TopbarScrollBaseView(frame) {
    setBackgroundColor(ui::Color::whiteColor());
    useGreenBar();
    buttonBack_ = keeper::barBackButton();
    imgvTopbar().addSubview(buttonBack_);
    setUpTitle(title, ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());
    // This frame and the 13-point font hold only until setContent replaces them.
    lblContent_ = std::make_shared<ui::Label>(ui::Rect(10, 50, 300, 413));
    lblContent_->setFont(keeper::heiti(13));
    lblContent_->setTextColor(ui::Color::black());
    lblContent_->setBackgroundColor(ui::Color::clear());
    // Zero lifts the limit on lines, so long texts wrap instead of being cut.
    lblContent_->setNumberOfLines(0);
    vContent().addSubview(lblContent_);
}

void ContentView::addBackBtnTarget(const void* owner, std::function<void()> action, unsigned events) {
    buttonBack_->addTarget(owner, std::move(action), events);
}

void ContentView::setContent(const std::string& content) {
    lblContent_->setFrame(ui::Rect(10, 70, 300, 413));
    lblContent_->setFont(keeper::heiti(18));
    // The font is set first because the measurement reads it from the label. Width is held to 300
    // while the height of 1e9 is in effect unbounded, so the result is the full wrapped height.
    const ui::Size s = ui::sizeWithFont(content, lblContent_->font(), ui::Size{300, 1e9}, lblContent_->lineBreakMode());
    lblContent_->setFrame(ui::Rect(10, 70, s.width, s.height));
    lblContent_->setText(content);
    lblContent_->setTextAlignment(ui::TextAlignment::Left);
    if (s.height > scrollv().frame().height()) scrollv().setContentSize({scrollv().frame().width(), s.height});
}
