#pragma once
// The title bar of the scanner and of its browser: the bar picture, the maker's logo, a title and
// the back button on the left.
#include <memory>
#include <string>

#include "UI/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class YKNavigationBar : public ui::View {
public:
    explicit YKNavigationBar(const ui::Rect& frame);
    std::string className() const override { return "YKNavigationBar"; }

    void setTitle(const std::string& title);
    // With the logo the title takes the middle of the bar; without it, the room after the button.
    void showLogo(bool show);

    ui::Label& titleLabel() const { return *titleLabel_; }
    ui::ImageView& logoImageView() const { return *logoImageView_; }
    ui::Button& leftBtn() const { return *leftBtn_; }

private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ImageView> logoImageView_;
    std::shared_ptr<ui::Button> leftBtn_, rightBtn_;
};
