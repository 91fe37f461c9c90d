#pragma once
// A row of the account centre's forms: a right-aligned title on the left, a text field beside it
// and a background picture that the list gives by the row's place.
#include <memory>
#include <string>

#include "UI/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui
class UCTextField;

class UCStepViewCell : public ui::TableViewCell {
public:
    static constexpr double kRowHeight = 46;
    static constexpr double kFieldWidth = 180;

    explicit UCStepViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                            const std::string& reuseIdentifier = {});
    ~UCStepViewCell() override;
    std::string className() const override { return "UCStepViewCell"; }

    ui::Label& titleLabel() const { return *titleLabel_; }
    UCTextField& textField() const { return *textField_; }
    ui::ImageView& imgvBg() const { return *imgvBg_; }

private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<UCTextField> textField_;
    std::shared_ptr<ui::ImageView> imgvBg_;
};
