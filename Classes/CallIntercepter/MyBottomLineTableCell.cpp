#include "CallIntercepter/MyBottomLineTableCell.h"

#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Text.h"

namespace {
constexpr double kWidth = 320;
const ui::Color kHighlight(0.83, 0.92, 0.82, 1);
}  // namespace

MyBottomLineTableCell::MyBottomLineTableCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(ui::Color::clear());
}

void MyBottomLineTableCell::setIcon(std::shared_ptr<const ui::Image> icon, const std::string& title, double height) {
    for (ui::View* v : {highlightBackground_.get(), static_cast<ui::View*>(line_.get()), static_cast<ui::View*>(icon_.get()),
                        static_cast<ui::View*>(titleLabel_.get()), static_cast<ui::View*>(rightTitleLabel_.get()),
                        static_cast<ui::View*>(bottomTitleLabel_.get())})
        if (v) v->removeFromSuperview();

    highlightBackground_ = std::make_shared<ui::View>();
    highlightBackground_->setBackgroundColor(ui::Color::clear());
    line_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("tableview_cell_bottom_dotted_line.png"));
    icon_ = std::make_shared<ui::ImageView>(std::move(icon));
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setFont(ui::Font::boldSystemFontOfSize(15));
    titleLabel_->setTextColor(ui::Color::black());
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->setText(title);
    rightTitleLabel_ = std::make_shared<ui::Label>();
    rightTitleLabel_->setFont(ui::Font::systemFontOfSize(14));
    rightTitleLabel_->setTextColor(ui::Color::white(0.42));  // a grey, darkened to 4.5:1
    rightTitleLabel_->setTextAlignment(ui::TextAlignment::Right);
    bottomTitleLabel_ = std::make_shared<ui::Label>();
    bottomTitleLabel_->setFont(ui::Font::systemFontOfSize(13));
    bottomTitleLabel_->setTextColor(ui::Color::white(0.42));
    for (auto& l : {rightTitleLabel_, bottomTitleLabel_}) l->setBackgroundColor(ui::Color::clear());
    contentView().addSubview(highlightBackground_);
    contentView().addSubview(line_);
    contentView().addSubview(icon_);
    contentView().addSubview(titleLabel_);
    contentView().addSubview(rightTitleLabel_);
    contentView().addSubview(bottomTitleLabel_);
    cellHeight = height;
    layout();
}

void MyBottomLineTableCell::setRightTitle(const std::string& text) {
    if (!rightTitleLabel_) return;
    rightTitleLabel_->setText(text);
    layout();
}

void MyBottomLineTableCell::setBottomTitle(const std::string& text) {
    if (!bottomTitleLabel_) return;
    bottomTitleLabel_->setText(text);
    layout();
}

void MyBottomLineTableCell::setLineHidden(bool hidden) {
    if (line_) line_->setHidden(hidden);
}

void MyBottomLineTableCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    if (highlightBackground_) highlightBackground_->setBackgroundColor(highlighted ? kHighlight : ui::Color::clear());
}

void MyBottomLineTableCell::layout() {
    if (!icon_) return;
    const double h = cellHeight;
    highlightBackground_->setFrame(ui::Rect(10, 5, 300, h - 10));
    const ui::Size lineSize = line_->image() ? line_->image()->size() : ui::Size{};
    line_->setFrame(ui::Rect((kWidth - lineSize.width) / 2, h - 1 - lineSize.height, lineSize.width, lineSize.height));
    const ui::Size iconSize = icon_->image() ? icon_->image()->size() : ui::Size{};
    icon_->setFrame(ui::Rect(28, (h - iconSize.height) / 2, iconSize.width, iconSize.height));
    const double x = 28 + iconSize.width + 14;
    double w = kWidth - x - 10;
    const bool hasRight = !rightTitleLabel_->text().empty();
    const bool hasBottom = !bottomTitleLabel_->text().empty();
    const double lineHeight = ui::sizeWithFont("A", titleLabel_->font()).height;
    const double bottomLine = ui::sizeWithFont("A", bottomTitleLabel_->font()).height;
    if (hasRight) {
        w -= 100;
        rightTitleLabel_->setFrame(ui::Rect(kWidth - 10 - 100, 0, 100, h / 2));
    } else {
        rightTitleLabel_->setFrame(ui::Rect());
    }
    if (hasBottom) {
        titleLabel_->setFrame(ui::Rect(x, icon_->frame().y(), w, lineHeight));
        bottomTitleLabel_->setFrame(ui::Rect(x, icon_->frame().maxY() - bottomLine, w, bottomLine));
    } else {
        titleLabel_->setFrame(ui::Rect(x, 0, w, h));
        bottomTitleLabel_->setFrame(ui::Rect());
    }
}
