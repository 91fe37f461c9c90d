#include "TrelvaneWorks/CustomNavigationBar.h"

#include "Foundation/Bundle.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/Painter.h"
#include "UI/Text.h"

namespace {
constexpr double kBarWidth = 320;
constexpr double kFade = 0.3;
const ui::Color kTitleShadow(0.24, 0.40, 0.14, 1);

void fadeAlpha(ui::View& view, double alpha) {
    ui::View::beginAnimations();
    ui::View::setAnimationCurve(ui::AnimationCurve::EaseInOut);
    ui::View::setAnimationDuration(kFade);
    view.setAlpha(alpha);
    ui::View::commitAnimations();
}

void styleBackButtonTitle(ui::Button& button, const std::string& title) {
    button.setTitle(title, ui::ControlStateNormal);
    button.titleLabel().setFont(kit::heitiMedium(13));
    button.setTitleColor(ui::Color::whiteColor(), ui::ControlStateNormal);
}
}  // namespace

std::shared_ptr<ui::Button> CustomNavigationBar::makeBackButton(const std::string& title) {
    auto button = std::make_shared<ui::Button>(ui::Rect(5, 7, 50, 29), ui::ButtonType::Custom);
    button->setBackgroundImage(ui::Image::imageNamed("nav_button_back_normal.png"), ui::ControlStateNormal);
    button->setBackgroundImage(ui::Image::imageNamed("nav_button_back_click.png"), ui::ControlStateHighlighted);
    styleBackButtonTitle(*button, title);
    return button;
}

CustomNavigationBar::CustomNavigationBar(const ui::Rect& frame) : ui::ImageView(frame) {
    setUserInteractionEnabled(false);
    setImage(kit::stretchable(ui::Image::imageNamed("navbar_bg.png"), 10, 5));

    imgvLogo_ = std::make_shared<ui::ImageView>(ui::Rect(90, 10, 21, 22));
    imgvLogo_->setImage(ui::Image::imageNamed("Veltologo_21x22.png"));
    addSubview(imgvLogo_);

    backButton_ = makeBackButton(fnd::localizedString("  Back"));
    backButton_->addTarget(this, [this] { back(); }, ui::ControlEventTouchUpInside);
    addSubview(backButton_);

    titleLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 0, kBarWidth, 42));
    titleLabel_->setFont(ui::Font::boldSystemFontOfSize(21));
    titleLabel_->setTextColor(ui::Color::whiteColor());
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->setNumberOfLines(1);
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setLineBreakMode(ui::LineBreakMode::TailTruncation);
    titleLabel_->setShadowColor(kTitleShadow);
    titleLabel_->setShadowOffset({0, -1});
    titleLabel_->sizeToFit();
    addSubview(titleLabel_);

    applyDefaultStyle();
    setUserInteractionEnabled(true);
}

void CustomNavigationBar::applyDefaultStyle(ui::View& bar) {
    if (kit::isSystemVersion3()) return;
    ui::Layer& layer = bar.layer();
    layer.setShadowColor(ui::Color::black());
    layer.setShadowOffset({0, 4});
    layer.setShadowOpacity(0.25);
    layer.setMasksToBounds(false);
}

void CustomNavigationBar::back() {
    if (!navigationController_) return;
    // Returning to the root happens without animation.
    navigationController_->popViewControllerAnimated(navigationController_->viewControllers().size() != 2);
}

void CustomNavigationBar::setShowBackButtonItem(bool show) {
    showBackButtonItem_ = show;
    backButton_->setAlpha(show ? 1 : 0);
}

void CustomNavigationBar::setShowBackButtonItemAnimated(bool animated) {
    if (!animated) return setShowBackButtonItem(true);
    if (!showBackButtonItem_) fadeAlpha(*backButton_, 1);
    showBackButtonItem_ = true;
}

void CustomNavigationBar::setHideBackButtonItemAnimated(bool animated) {
    if (!animated) return setShowBackButtonItem(false);
    if (showBackButtonItem_) fadeAlpha(*backButton_, 0);
    showBackButtonItem_ = false;
}

void CustomNavigationBar::setBackButtonTitle(const std::string& title) { styleBackButtonTitle(*backButton_, title); }

ui::Size CustomNavigationBar::measureTitle(const std::string& title) {
    titleLabel_->setText(title);
    setNeedsLayout();
    if (title.empty()) return {};
    return ui::sizeWithFont(title, titleLabel_->font(), {180, 42}, titleLabel_->lineBreakMode());
}

void CustomNavigationBar::setTitle(const std::string& title) {
    const ui::Size s = measureTitle(title);
    const double x = (kBarWidth - s.width + 24) / 2;
    titleLabel_->setFrame(ui::Rect(x, 9, s.width, s.height));
    imgvLogo_->setFrame(ui::Rect(x - 24, 11, 21, 22));
}

void CustomNavigationBar::setTitleWithLogoHidden(const std::string& title) {
    const ui::Size s = measureTitle(title);
    titleLabel_->setFrame(ui::Rect((kBarWidth - s.width) / 2, 9, s.width, s.height));
    imgvLogo_->setFrame(ui::Rect());
}

void CustomNavigationBar::setTitleView(const std::shared_ptr<ui::View>& view) {
    if (auto old = titleView_.lock()) old->removeFromSuperview();
    titleView_ = view;
    if (view) addSubview(view);
}

void drawCustomNavigationBarBackground(ui::Painter& painter, const ui::Rect& bounds) {
    auto image = ui::Image::imageNamed("navbar_bg.png");
    if (!image) return;
    auto stretched = kit::systemVersionBelow(5) ? kit::stretchable(image, 10, 5) : kit::resizable(image, {5, 10, 0, 0});
    painter.drawImage(*stretched, bounds);
}
