#pragma once
// A keeper view with the keeper's 44-point top bar: the bar picture, a logo in its middle, a title
// beside the logo (made on first use) and a return button on the left.
#include <functional>
#include <memory>
#include <string>

#include "PasswordKeeper/Views/BaseView.h"
#include "UI/Color.h"
#include "UI/Font.h"

namespace ui {
class Button;
class Image;
class ImageView;
class Label;
}  // namespace ui

class TopbarBaseView : public BaseView {
public:
    static constexpr double kTopbarHeight = 44;
    // What the bar's buttons take on either side of the title.
    static constexpr double kButtonRoom = 60;

    explicit TopbarBaseView(const ui::Rect& frame);
    std::string className() const override { return "TopbarBaseView"; }

    ui::ImageView& imgvTopbar() const { return *imgvTopbar_; }
    ui::ImageView& imgvLogo() const { return *imgvLogo_; }
    ui::Button& btnRet() const { return *btnRet_; }
    // Null until the first title.
    ui::Label* lblTitle() const { return lblTitle_.get(); }

    // The bar collapses to 0 points high, or comes back to 44, animated with the navigation bars'
    // duration when asked.
    void showTopbarWithAnimation(bool animated);
    void hideTopbarWithAnimation(bool animated);
    virtual void setUpReturnButtonWithTarget(const void* owner, std::function<void()> action, unsigned events);
    // The title and the logo laid out as one centred group, 2 points apart.
    void setUpTitle(const std::string& title, const ui::Font& font, const ui::Color& textColor);

protected:
    // The green bar and the small logo that most keeper screens put in place of the keeper's own.
    void useGreenBar();
    // The logo at its own size, centred on the bar.
    void setLogo(std::shared_ptr<const ui::Image> logo);

private:
    std::shared_ptr<ui::ImageView> imgvTopbar_, imgvLogo_;
    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<ui::Button> btnRet_;
};
