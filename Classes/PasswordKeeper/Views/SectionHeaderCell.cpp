/*
 * Builds the header row of a category and sizes its count badge to the number shown. The
 * constructor places everything for a short count; setCount then measures the text and widens
 * label and badge together when it doesn't fit. Icon, arrow and title are left for the owner to
 * fill through the accessors.
 */
#include "PasswordKeeper/Views/SectionHeaderCell.h"

#include <string>

#include "PasswordKeeper/Views/KeeperLook.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Text.h"

namespace {
// Width of the count label in a 25-point badge, leaving 2 points free on each side.
constexpr double kCountWidth = 21;
}

SectionHeaderCell::SectionHeaderCell(const ui::Rect& frame) {
    setFrame(frame);
    auto background = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 59));
    background->setBackgroundColor(ui::Color::whiteColor());
    setBackgroundView(background);
    auto selected = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 59));
    selected->setBackgroundColor(ui::Color::lightGray());
    setSelectedBackgroundView(selected);
    imgvArrow_ = std::make_shared<ui::ImageView>(ui::Rect(288, 22, 16, 16));
    imgvIcon_ = std::make_shared<ui::ImageView>(ui::Rect(10, 11, 37, 37));
    // Both pictures are drawn centred at their own size instead of being stretched to the frame.
    for (auto* v : {imgvArrow_.get(), imgvIcon_.get()}) v->setContentMode(ui::ContentMode::Center);
    lblTitle_ = std::make_shared<ui::Label>(ui::Rect(55, 16, 206, 27));
    lblTitle_->setBackgroundColor(ui::Color::clear());
    lblTitle_->setFont(ui::Font::systemFontOfSize(17));
    lblTitle_->setTextColor(ui::Color::black());
    imgvCount_ = std::make_shared<ui::ImageView>(ui::Rect(258, 20, 25, 19));
    imgvCount_->setImage(keeper::stretchedNamed("categorynumbg.png", 12, 0));
    lblCount_ = std::make_shared<ui::Label>(ui::Rect(2, 1, kCountWidth, 17));
    lblCount_->setBackgroundColor(ui::Color::clear());
    lblCount_->setFont(ui::Font::systemFontOfSize(15));
    lblCount_->setTextColor(ui::Color::whiteColor());
    lblCount_->setTextAlignment(ui::TextAlignment::Center);
    imgvCount_->addSubview(lblCount_);
    auto line = std::make_shared<ui::View>(ui::Rect(0, 58, 320, 1));
    line->setBackgroundColor(keeper::kLineColor);
    // The order sets the stacking: the badge comes after the title, so a badge that widens to the
    // left lies over the title's end.
    for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
             imgvArrow_, imgvIcon_, lblTitle_, imgvCount_, line})
        contentView().addSubview(v);
}

void SectionHeaderCell::setCount(std::int32_t count) {
    const std::string text = std::to_string(count);
    lblCount_->setText(text);
    // The huge width keeps the measurement from being cut short by a limit.
    const double measured = ui::sizeWithFont(text, lblCount_->font(), ui::Size{1e9, 17}).width;
    if (measured <= kCountWidth) return;
    const ui::Rect l = lblCount_->frame(), badge = imgvCount_->frame();
    lblCount_->setFrame(ui::Rect(l.x(), l.y(), measured, l.height()));
    // The badge grows by as much as the label, which keeps the side margins. From the initial
    // layout, a text 30 wide makes the badge 25 + 9 = 34 wide and puts its left edge at 283 - 34 =
    // 249.
    const double width = badge.width() + (measured - kCountWidth);
    imgvCount_->setFrame(ui::Rect(kBadgeRight - width, badge.y(), width, badge.height()));
}
