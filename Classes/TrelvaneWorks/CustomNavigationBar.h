#pragma once
// The app's own navigation bar, laid over the platform bar that stays in place, invisible: the bar
// image, a back button, a title with the logo beside it and an optional title view.
#include <memory>
#include <string>

#include "UI/ImageView.h"

namespace ui {
class Button;
class Label;
class NavigationController;
}  // namespace ui

class CustomNavigationBar : public ui::ImageView {
public:
    explicit CustomNavigationBar(const ui::Rect& frame);
    std::string className() const override { return "CustomNavigationBar"; }

    // The shadow every bar of the app casts (this one and the platform's); none on "3." systems.
    static void applyDefaultStyle(ui::View& bar);
    void applyDefaultStyle() { applyDefaultStyle(*this); }

    // The back button's action: pops one screen, without animation when that returns to the root.
    void back();
    bool showBackButtonItem() const { return showBackButtonItem_; }
    void setShowBackButtonItem(bool show);
    void setShowBackButtonItemAnimated(bool animated);
    void setHideBackButtonItemAnimated(bool animated);
    void setBackButtonTitle(const std::string& title);
    // A back button in the bar's style, for screens that put one on the bar themselves.
    static std::shared_ptr<ui::Button> makeBackButton(const std::string& title);
    // The title beside the logo, both centred together; an empty title is no title.
    void setTitle(const std::string& title);
    void setTitleWithLogoHidden(const std::string& title);
    // Replaces the view laid over the bar; null removes it.
    void setTitleView(const std::shared_ptr<ui::View>& view);

    ui::NavigationController* navigationController() const { return navigationController_; }
    // Not owned: the controller that owns this bar clears it when it goes.
    void setNavigationController(ui::NavigationController* nc) { navigationController_ = nc; }

    const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::View> titleView() const { return titleView_.lock(); }
    const std::shared_ptr<ui::ImageView>& logo() const { return imgvLogo_; }

private:
    ui::Size measureTitle(const std::string& title);

    ui::NavigationController* navigationController_ = nullptr;
    std::shared_ptr<ui::Button> backButton_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::View> titleView_;
    std::shared_ptr<ui::ImageView> imgvLogo_;
    bool showBackButtonItem_ = false;
};

// The look the app gives the platform's own bars (the stacks without a custom bar): the bar image
// stretched over the bounds.
void drawCustomNavigationBarBackground(ui::Painter& painter, const ui::Rect& bounds);
