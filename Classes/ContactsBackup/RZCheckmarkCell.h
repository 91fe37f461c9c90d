#pragma once
// A row whose check mark sits on a button of its own: only the button changes it. No screen lists
// types this way today; the check cell of the type picker is tapped as a whole row.
#include <memory>

#include "ContactsBackup/DSNormalCheckCell.h"
#include "UI/TableViewCell.h"

namespace ui {
class Button;
}

class RZCheckmarkCell : public ui::TableViewCell {
public:
    RZCheckmarkCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    ~RZCheckmarkCell() override;
    std::string className() const override { return "RZCheckmarkCell"; }

    ui::Button& checkButton() const { return *checkButton_; }
    ui::ImageView& checkmarkBackImageView() const { return *checkmark_; }
    bool isChecked() const;
    void setCheck(bool check) { setCheck(check, true); }
    void setCheck(bool check, bool animated);
    void checkButtonTapped();

    DSCheckmarkCellDelegate* delegate() const { return delegate_; }
    void setDelegate(DSCheckmarkCellDelegate* d) { delegate_ = d; }

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Button> checkButton_;
    std::shared_ptr<ui::ImageView> checkmark_;
    DSCheckmarkCellDelegate* delegate_ = nullptr;
};
