/*
 * Puts the check mark on a button in the row's accessory place and passes a tap on that button to
 * the delegate. The tap itself changes nothing here: the mark moves when setCheck is called, and
 * isChecked reads the state back from the mark's hidden flag.
 */
#include "ContactsBackup/RZCheckmarkCell.h"

#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"

RZCheckmarkCell::RZCheckmarkCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    checkButton_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 40, 40));
    checkButton_->setImage(ui::Image::imageNamed("ds_cell_button_checkup.png"));
    checkButton_->addTarget(this, [this] { checkButtonTapped(); }, ui::ControlEventTouchUpInside);
    checkmark_ = DSNormalCheckCell::makeCheckmark();
    checkButton_->addSubview(checkmark_);
    setAccessoryView(checkButton_);
}

RZCheckmarkCell::~RZCheckmarkCell() = default;

bool RZCheckmarkCell::isChecked() const { return !checkmark_->isHidden(); }

void RZCheckmarkCell::setCheck(bool check, bool animated) {
    DSNormalCheckCell::flipCheckmark(*checkButton_, *checkmark_, check, animated);
}

void RZCheckmarkCell::checkButtonTapped() {
    if (delegate_) delegate_->checkmarkCellCheckButtonTapped(*this);
}

void RZCheckmarkCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // Runs after the base layout and uses the current height, so the mark follows a row that is
    // resized.
    DSNormalCheckCell::placeCheckmark(*checkmark_, bounds().height());
}
