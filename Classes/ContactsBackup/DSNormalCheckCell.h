#pragma once
// A backup row with a check mark on the right; the whole row is tapped to change it.
#include <memory>

#include "ContactsBackup/DSNormalCell.h"

class DSCheckmarkCellDelegate {
public:
    virtual ~DSCheckmarkCellDelegate() = default;
    virtual void checkmarkCellCheckButtonTapped(ui::TableViewCell& cell) = 0;
};

class DSNormalCheckCell : public DSNormalCell {
public:
    DSNormalCheckCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    ~DSNormalCheckCell() override;
    std::string className() const override { return "DSNormalCheckCell"; }

    ui::ImageView& checkButton() const { return *checkButton_; }
    ui::ImageView& checkmarkBackImageView() const { return *checkmark_; }
    bool isChecked() const;
    void setCheck(bool check) { setCheck(check, true); }
    void setCheck(bool check, bool animated);
    void checkButtonTapped();

    DSCheckmarkCellDelegate* delegate() const { return delegate_; }
    void setDelegate(DSCheckmarkCellDelegate* d) { delegate_ = d; }

    void layoutSubviews() override;

    // The accessory's picture and its mark, as both check cells show them.
    static std::shared_ptr<ui::ImageView> makeCheckmark();
    // Shows or hides the mark with a flip of its container (from the left when checking); false
    // when the mark already shows that state.
    static bool flipCheckmark(ui::View& container, ui::View& mark, bool check, bool animated);
    // Centres the mark in its accessory for a row of that height.
    static void placeCheckmark(ui::View& mark, double rowHeight);

private:
    std::shared_ptr<ui::ImageView> checkButton_, checkmark_;
    DSCheckmarkCellDelegate* delegate_ = nullptr;
};
