#include "ZadiviDav/Views/Base/SafeBoxCheckListCell.h"

#include "TrelvaneWorks/KitSupport.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
constexpr double kCheckAnimation = 0.25;

std::shared_ptr<ui::Label> rowLabel(const ui::Rect& frame, double size, const ui::Color& color) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::boldSystemFontOfSize(size));
    l->setTextColor(color);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}
}  // namespace

SafeBoxCheckListCell::SafeBoxCheckListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    imgvunCheckup_ = std::make_shared<ui::ImageView>(ui::Rect(286, 20, 19, 19));
    imgvunCheckup_->setImage(ui::Image::imageNamed("checkupunselected.png"));
    imgvunCheckup_->setAlpha(0);
    imgvCheckup_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 19, 19));
    imgvCheckup_->setImage(ui::Image::imageNamed("checkupselected.png"));
    imgvCheckup_->setHidden(true);
    imgvunCheckup_->addSubview(imgvCheckup_);
    contentView().addSubview(imgvunCheckup_);
    auto selected = std::make_shared<ui::ImageView>(bounds());
    selected->setImage(kit::stretchable(ui::Image::imageNamed("note_cell_selected.png"), 10, 20));
    setSelectedBackgroundView(selected);
}

void SafeBoxCheckListCell::setCheckUpPosition(ui::Point origin) {
    const ui::Rect f = imgvunCheckup_->frame();
    imgvunCheckup_->setFrame(ui::Rect(origin.x, origin.y, f.width(), f.height()));
}

void SafeBoxCheckListCell::setCheckUp(bool on, bool animated) {
    isCheckUp_ = on;
    if (animated)
        ui::View::animate(kCheckAnimation, [this, on] { imgvCheckup_->setHidden(!on); });
    else
        imgvCheckup_->setHidden(!on);
}

// A swipe deletion keeps the standard behaviour; the list's own edit mode shows the box instead of
// indenting the row.
void SafeBoxCheckListCell::setEditing(bool editing, bool animated) {
    if (editingStyle() == ui::TableViewCellEditingStyle::Delete) {
        ui::TableViewCell::setEditing(editing, animated);
        return;
    }
    if (!editing) {
        imgvCheckup_->setHidden(true);
        isCheckUp_ = false;
        setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    } else {
        setAccessoryType(ui::TableViewCellAccessoryType::None);
    }
    const double alpha = editing ? 1 : 0;
    if (animated)
        ui::View::animate(kCheckAnimation, [this, alpha] { imgvunCheckup_->setAlpha(alpha); });
    else
        imgvunCheckup_->setAlpha(alpha);
}

SafeBoxNoteListCell::SafeBoxNoteListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : SafeBoxCheckListCell(style, reuseIdentifier) {
    lblNoteTitle_ = rowLabel(ui::Rect(62, 7, 215, 18), 16, ui::Color::black());
    imgvIcon_ = std::make_shared<ui::ImageView>(ui::Rect(24, 16, 17, 19));
    imgvIcon_->setImage(ui::Image::imageNamed("note_cell_icon.png"));
    lblTime_ = rowLabel(ui::Rect(62, 28, 215, 15), 13, ui::Color::white(155 / 255.0));
    contentView().addSubview(lblNoteTitle_);
    contentView().addSubview(imgvIcon_);
    contentView().addSubview(lblTime_);
    auto line = std::make_shared<ui::View>(ui::Rect(0, 50, 320, 1));
    line->setBackgroundColor(ui::Color::white(192 / 255.0));
    addSubview(line);
}
