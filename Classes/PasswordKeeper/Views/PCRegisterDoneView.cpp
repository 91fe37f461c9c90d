/*
 * Builds the closing page of a new master password on top of the shared safe door. The constructor
 * first strips the door of its field and belt, then lays three translated labels into a panel and
 * puts one button over the panel's lower edge. The page keeps no state of its own and decides
 * nothing: a press runs whatever action the owner added through addComfirmBtnTarget.
 */
#include "PasswordKeeper/Views/PCRegisterDoneView.h"

#include "PasswordKeeper/Views/KeeperLook.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
// `key` goes through keeper::text, so callers pass the untranslated sentence.
std::shared_ptr<ui::Label> statementLabel(const ui::Rect& frame, const char* key, double size, const ui::Color& colour,
                                          ui::TextAlignment alignment, int lines) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setBackgroundColor(ui::Color::clear());
    l->setFont(keeper::heiti(size));
    l->setTextColor(colour);
    l->setTextAlignment(alignment);
    l->setNumberOfLines(lines);
    l->setText(keeper::text(key));
    return l;
}
}  // namespace

PCRegisterDoneView::PCRegisterDoneView(const ui::Rect& frame) : PCPasswordInputView(frame) {
    // Has to come after the base constructor, which makes the parts taken away here; from now on
    // txtfPwd() is null.
    removeFieldAndBelt();
    auto panel = std::make_shared<ui::ImageView>(ui::Rect(25, 189, 270, 200));
    // A green, red and grey lightened to read at 4.5:1 on the brown leather.
    lblCongrat_ = statementLabel(ui::Rect(15, 20, 240, 18), "Congratulation, You have set your password successfully!", 16,
                                 ui::Color::rgb255(170, 225, 150), ui::TextAlignment::Center, 1);
    // The sentence has a single line of 240 points, so a longer translation shrinks, down to 9
    // points.
    lblCongrat_->setAdjustsFontSizeToFitWidth(true);
    lblCongrat_->setMinimumFontSize(9);
    lblStatement_ = statementLabel(
        ui::Rect(15, 40, 240, 75),
        "Please remember your password! if you lost it, you can not access your data again.", 13, ui::Color::rgb255(255, 185, 185),
        ui::TextAlignment::Left, 4);
    lblThird_ = statementLabel(
        ui::Rect(15, 115, 240, 60),
        "Do not use any the third part tool to change the data in the app. It may cause the data file corrupt.", 13,
        ui::Color::rgb255(230, 225, 215), ui::TextAlignment::Left, 3);
    for (auto* l : {&lblCongrat_, &lblStatement_, &lblThird_}) panel->addSubview(*l);
    addSubview(panel);

    // Added to the door after the panel, so it lies above it where they overlap: the panel ends at
    // 189 + 200 = 389, the button starts at 376.
    btnComfirm_ = std::make_shared<ui::Button>(ui::Rect(112, 376, 95, 29));
    btnComfirm_->setBackgroundImage(keeper::stretchedNamed("button_add.png", 10, 10), ui::ControlStateNormal);
    btnComfirm_->setTitle(keeper::text("I remember it"));
    btnComfirm_->setTitleColor(ui::Color::whiteColor());
    btnComfirm_->setTitleShadowColor(ui::Color::rgb255(62, 62, 62));
    btnComfirm_->titleLabel().setFont(ui::Font::systemFontOfSize(16));
    btnComfirm_->titleLabel().setShadowOffset({0, 1});
    btnComfirm_->titleLabel().setAdjustsFontSizeToFitWidth(true);
    btnComfirm_->titleLabel().setMinimumFontSize(10);
    addSubview(btnComfirm_);
}

void PCRegisterDoneView::addComfirmBtnTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnComfirm_->addTarget(owner, std::move(action), events);
}
