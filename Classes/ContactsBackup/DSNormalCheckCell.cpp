/*
 * Adds a check box to the normal row as its accessory view, with a checkmark on top that is shown
 * or hidden. The mark's hidden flag is the only record of the checked state: isChecked reads it
 * and flipCheckmark changes it. A tap does not check the row by itself but goes to the delegate,
 * which decides.
 */
#include "ContactsBackup/DSNormalCheckCell.h"

#include <algorithm>
#include <cmath>

#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
constexpr double kCheckAccessorySide = 40, kCheckmarkSide = 19, kCheckFlipSeconds = 0.25;
}

std::shared_ptr<ui::ImageView> DSNormalCheckCell::makeCheckmark() {
    auto mark = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kCheckmarkSide, kCheckmarkSide));
    mark->setImage(ui::Image::imageNamed("ds_cell_checkup.png"));
    mark->setHidden(true);
    return mark;
}

bool DSNormalCheckCell::flipCheckmark(ui::View& container, ui::View& mark, bool check, bool animated) {
    // Hidden and check are opposites once the state is right, so equal values mean there is work
    // to do: a hidden mark with check true goes on, a visible one returns false without an
    // animation.
    if (mark.isHidden() != check) return false;
    const unsigned flip = check ? ui::AnimationOptionTransitionFlipFromLeft : ui::AnimationOptionTransitionFlipFromRight;
    // The container is what flips, box and mark together. Without animation the same path runs
    // with a duration of 0.
    ui::View::transitionWithView(&container, animated ? kCheckFlipSeconds : 0, flip, [&mark, check] { mark.setHidden(!check); });
    return true;
}

void DSNormalCheckCell::placeCheckmark(ui::View& mark, double rowHeight) {
    // For a row of 60 this gives x 20 and y floor(56 / 2) = 28, the middle of a box 56 tall;
    // rounding down keeps the centre on a whole point.
    mark.setCenter(ui::Point(kCheckAccessorySide / 2, std::floor((rowHeight - 4) / 2)));
}

DSNormalCheckCell::DSNormalCheckCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : DSNormalCell(style, reuseIdentifier) {
    checkButton_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kCheckAccessorySide, kCheckAccessorySide));
    checkButton_->setContentMode(ui::ContentMode::Center);
    checkButton_->setBackgroundColor(ui::Color::clear());
    checkButton_->setImage(ui::Image::imageNamed("ds_cell_button_checkup.png"));
    checkmark_ = makeCheckmark();
    checkButton_->addSubview(checkmark_);
    setAccessoryView(checkButton_);
}

DSNormalCheckCell::~DSNormalCheckCell() = default;

bool DSNormalCheckCell::isChecked() const { return !checkmark_->isHidden(); }

void DSNormalCheckCell::setCheck(bool check, bool animated) { flipCheckmark(*checkButton_, *checkmark_, check, animated); }

void DSNormalCheckCell::checkButtonTapped() {
    // Without a delegate the tap has no effect.
    if (delegate_) delegate_->checkmarkCellCheckButtonTapped(*this);
}

void DSNormalCheckCell::layoutSubviews() {
    // The accessory stands as tall as the row, less a margin, so that the mark sits in its box.
    checkButton_->setFrame(ui::Rect(0, 0, kCheckAccessorySide, std::max(kCheckAccessorySide, bounds().height() - 4)));
    // Runs after the accessory has its size and before the content width is read below, since the
    // base layout is what makes room for the accessory.
    DSNormalCell::layoutSubviews();
    placeCheckmark(*checkmark_, bounds().height());
    // The texts end where the accessory begins.
    const double room = contentView().bounds().width() - titleLabel().frame().x();
    for (ui::Label* label : {&titleLabel(), &detailLabel()}) {
        // A content width of 250 leaves 250 - 70 = 180 for the texts; from 270 up they keep their
        // full 200.
        ui::Rect f = label->frame();
        f.size.width = std::min(200.0, room);
        label->setFrame(f);
    }
}
