/*
 * Builds one row of the account list and fills it from a stored record. The constructor makes
 * every subview once at fixed positions, and setData then changes only the two labels, so a cell
 * can be handed one record after another. The account field is deciphered on each call, and its
 * result decides between the two-line layout and a single centred title.
 */
#include "PasswordKeeper/Views/PasswordInfoCell.h"

#include "Foundation/Format.h"
#include "PasswordKeeper/Views/KeeperLook.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
// The white shadow lies one point below the text, with no sideways shift.
std::shared_ptr<ui::Label> shadowedLabel(const ui::Rect& frame, const ui::Font& font, const ui::Color& colour) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setBackgroundColor(ui::Color::clear());
    l->setFont(font);
    l->setTextColor(colour);
    l->setShadowColor(ui::Color::whiteColor());
    l->setShadowOffset({0, 1});
    return l;
}
}  // namespace

PasswordInfoCell::PasswordInfoCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
    auto background = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 59));
    background->setBackgroundColor(ui::Color::rgb255(239, 243, 244));
    setBackgroundView(background);
    selectionStyle = ui::TableViewCellSelectionStyle::Gray;
    imgvIcon_ = std::make_shared<ui::ImageView>(ui::Rect(15, 12, 29, 32));
    imgvIcon_->setImage(keeper::fileImage("ico_zhanghao.png"));
    contentView().addSubview(imgvIcon_);
    lblTitle_ = shadowedLabel(ui::Rect(57, 11, 186, 18), keeper::heiti(16), ui::Color::black());
    lblTitle_->setShowsUserData(true);
    contentView().addSubview(lblTitle_);
    lblPwd_ = shadowedLabel(ui::Rect(57, 32, 186, 18), ui::Font::systemFontOfSize(13), ui::Color::rgb255(102, 102, 102));
    lblPwd_->setShowsUserData(true);
    contentView().addSubview(lblPwd_);
    // The line fills the last point of the 59-point row, and is added to the cell itself rather
    // than to its content view.
    auto dotted = std::make_shared<ui::ImageView>(ui::Rect(10, 58, 300, 1));
    dotted->setImage(ui::Image::imageNamed("tableview_cell_bottom_dotted_line.png"));
    addSubview(dotted);
    // Ticks of a selection mode nothing offers: made, never shown.
    imgvunCheckup_ = std::make_shared<ui::ImageView>(ui::Rect(287, 17, 24, 24));
    imgvunCheckup_->setImage(ui::Image::imageNamed("checkupunselected.png"));
    // The tick is a child of this view, so zero alpha hides both, whatever the tick's own hidden
    // flag says.
    imgvunCheckup_->setAlpha(0);
    imgvCheckup_ = std::make_shared<ui::ImageView>(ui::Rect(2, 2, 20, 20));
    imgvCheckup_->setImage(ui::Image::imageNamed("checkupselected.png"));
    imgvCheckup_->setHidden(true);
    imgvunCheckup_->addSubview(imgvCheckup_);
    contentView().addSubview(imgvunCheckup_);
}

void PasswordInfoCell::setData(const store::ObjectPtr& userInfo) {
    // An earlier record without an account may have left the title centred, so the two-line
    // position is restored first.
    lblTitle_->setFrame(ui::Rect(57, 11, 186, 18));
    const fnd::Value& name = userInfo ? userInfo->valueForKey("name") : fnd::Value::null();
    // A missing record or a name that isn't a string gives an empty title.
    lblTitle_->setText(name.isString() ? name.asString() : std::string());
    const std::string account = userInfo ? keeper::decipheredField(userInfo->valueForKey("dataAccount")) : std::string();
    if (account.empty()) {
        lblPwd_->setText("");
        // With nothing below it, the 18-point title moves to the middle of the 59-point row: (59 -
        // 18) / 2 is 20.5, taken as 20.
        lblTitle_->setFrame(ui::Rect(57, 20, 186, 18));
        return;
    }
    lblPwd_->setText(fnd::format(keeper::text("Account: %@"), {account}));
}
