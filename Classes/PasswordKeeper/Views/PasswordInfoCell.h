#pragma once
// One account in the keeper's list: an account icon, the account's name and, under it, its account
// name deciphered with the master password in memory (alone and centred when that is empty).
#include <memory>

#include "Store/ManagedObject.h"
#include "UI/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class PasswordInfoCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "PasswordInfoCellIdentifier";

    explicit PasswordInfoCell(const std::string& reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "PasswordInfoCell"; }

    ui::Label& lblTitle() const { return *lblTitle_; }
    ui::Label& lblPwd() const { return *lblPwd_; }
    bool isCheckUp() const { return bIsCheckUp_; }
    void setIsCheckUp(bool on) { bIsCheckUp_ = on; }
    void setData(const store::ObjectPtr& userInfo);

private:
    std::shared_ptr<ui::ImageView> imgvIcon_, imgvunCheckup_, imgvCheckup_;
    std::shared_ptr<ui::Label> lblTitle_, lblPwd_;
    bool bIsCheckUp_ = false;
};
