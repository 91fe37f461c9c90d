/*
 * Builds the row shared by the backup screens: icon, title and detail at fixed places over a line
 * background. The constructor creates the views once, and a screen then fills them through the
 * accessors each time the cell is used. Only the background is fitted again at layout.
 */
#include "ContactsBackup/DSNormalCell.h"

#include "TrelvaneWorks/KitSupport.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
std::shared_ptr<ui::Label> shadowedCellLabel(const ui::Rect& frame, const ui::Font& font, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clear());
    label->setShadowColor(ui::Color::whiteColor());
    // With the offset of one point down, the white shadow shows as a light edge under the dark
    // text.
    label->setShadowOffset({0, 1});
    label->setTextColor(color);
    label->setFont(font);
    return label;
}
}  // namespace

ui::Color DSNormalCell::detailColor() { return ui::Color::rgb255(108, 108, 108); }

// Makes a new view on each call, because a view can sit in only one cell at a time.
std::shared_ptr<ui::View> DSNormalCell::lineBackground() {
    auto bg = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 320, 60));
    bg->setImage(kit::stretchable(ui::Image::imageNamed("more_list_bgcontacts_normal.png"), 160, 0));
    return bg;
}

DSNormalCell::DSNormalCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setBackgroundView(lineBackground());
    imgvIcon_ = std::make_shared<ui::ImageView>(ui::Rect(9, 10, 40, 40));
    contentView().addSubview(imgvIcon_);
    titleLabel_ = shadowedCellLabel(ui::Rect(70, kTitleTop, 200, kTitleHeight), ui::Font::boldSystemFontOfSize(16),
                                    ui::Color::rgb255(78, 78, 78));
    contentView().addSubview(titleLabel_);
    // The top follows from the title's constants: 11 + 18 + 4 = 33, so the detail ends at 48 in a
    // row of 60.
    detailLabel_ = shadowedCellLabel(ui::Rect(70, kTitleTop + kTitleHeight + kDetailGap, 200, 15),
                                     ui::Font::systemFontOfSize(13), detailColor());
    contentView().addSubview(detailLabel_);
}

DSNormalCell::~DSNormalCell() = default;

void DSNormalCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // A list's last row has its background removed, hence the test. The others stretch to the
    // row's real height, whatever the 60 points they were made with.
    if (auto bg = backgroundView()) bg->setFrame(ui::Rect(0, 0, 320, bounds().height()));
}
