#pragma once
// The base of the vault's screen views: a 44-point top bar (logo, title, return button on the
// left, an optional button on the right) and a 49-point bottom bar for the screen's actions, each
// of which can be shown and hidden with an animation.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "UI/Color.h"
#include "UI/Font.h"
#include "ZadiviDav/Views/Base/ZadiviDavBaseView.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class ZadiviDavTopBarBaseView : public ZadiviDavBaseView {
public:
    static constexpr double kTopBarHeight = 44;
    static constexpr double kBottomBarHeight = 49;
    // Together the logo and the title keep at least this much of the bar free.
    static constexpr double kTitleMargin = 110;

    explicit ZadiviDavTopBarBaseView(const ui::Rect& frame);
    std::string className() const override { return "ZadiviDavTopBarBaseView"; }

    ui::ImageView& imgvTopbar() const { return *imgvTopbar_; }
    ui::ImageView& imgvLogo() const { return *imgvLogo_; }
    ui::ImageView& imgvBtm() const { return *imgvBtm_; }
    // Null until first set up.
    ui::Label* lblTitle() const { return lblTitle_.get(); }
    ui::Button* btnRet() const { return btnRet_.get(); }
    ui::Button* btnTopRight() const { return btnTopRight_.get(); }

    // Shows the title beside the logo, the two centred together 2 points apart; a title too wide
    // for the bar is narrowed (the label cuts it). Font and colour are set only when given.
    void setUpTitle(const std::string& title, const std::optional<ui::Font>& font = std::nullopt,
                    const std::optional<ui::Color>& textColor = std::nullopt);
    // The return and right buttons are made on first use; later calls only add the action.
    void setUpReturnButtonWithTarget(const void* owner, std::function<void()> action, unsigned events);
    void setUpRightButtonWithTarget(const void* owner, std::function<void()> action, unsigned events);

    // The top bar collapses to 0 points high (its content clipped away); the bottom bar moves just
    // below the view. Animated with the navigation bars' duration.
    void showTopbarWithAnimation(bool animated);
    void hideTopbarWithAnimation(bool animated);
    void showBtmbarWithAnimation(bool animated);
    void hideBtmbarWithAnimation(bool animated);

private:
    void layoutTitle();
    std::shared_ptr<ui::ImageView> imgvTopbar_, imgvLogo_, imgvBtm_;
    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<ui::Button> btnRet_, btnTopRight_;
};
