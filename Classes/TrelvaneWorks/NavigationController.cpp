#include "TrelvaneWorks/NavigationController.h"

#include "TrelvaneWorks/CustomNavigationBar.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/NavigationBar.h"
#include "UI/Text.h"

namespace {
constexpr double kFade = 0.3;
constexpr double kBarHideDuration = 0.2;  // the platform's bar show and hide duration
constexpr double kBarY = 20, kBarHeight = 44;
const ui::Color kBorderGreen = ui::Color::rgb255(97, 215, 55);
const ui::Color kTitleShadow(0.24, 0.40, 0.14, 1);
}  // namespace

NavigationController::NavigationController() = default;

NavigationController::NavigationController(std::shared_ptr<ui::ViewController> root)
    : ui::NavigationController(std::move(root)) {}

NavigationController::~NavigationController() {
    if (navBar_) navBar_->setNavigationController(nullptr);
}

void NavigationController::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    navBar_ = std::make_shared<CustomNavigationBar>(ui::Rect(0, kBarY, 320, kBarHeight));
    navBar_->setNavigationController(this);
    navigationBar().setUserInteractionEnabled(false);
    navigationBar().setAlpha(0.0001);
    view()->addSubview(navBar_);
    navBar_->setShowBackButtonItem(false);
}

CustomNavigationBar& NavigationController::realNavigationBar() {
    view();
    return *navBar_;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    ui::NavigationController::setNavigationBarHidden(hidden, animated);
    CustomNavigationBar& bar = realNavigationBar();
    ui::Rect f = bar.frame();
    f.origin.y = hidden ? -f.height() : kBarY;
    if (animated)
        ui::View::animate(kBarHideDuration, [&] { bar.setFrame(f); });
    else
        bar.setFrame(f);
    view()->bringSubviewToFront(&bar);
}

void NavigationController::pushViewController(std::shared_ptr<ui::ViewController> vc, bool animated) {
    realNavigationBar().setShowBackButtonItemAnimated(animated);
    ui::NavigationController::pushViewController(std::move(vc), animated);
}

std::shared_ptr<ui::ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    if (viewControllers().size() == 2) realNavigationBar().setHideBackButtonItemAnimated(true);
    if (auto d = customNavDelegate())
        if (auto popped = d->willPopViewController(*this, animated)) return *popped;
    return ui::NavigationController::popViewControllerAnimated(animated);
}

void NavigationController::setLeftButton(const std::shared_ptr<ui::View>& button, bool animated) {
    setButton(leftButton_, button, animated, true);
}

void NavigationController::setRightButton(const std::shared_ptr<ui::View>& button, bool animated) {
    setButton(rightButton_, button, animated, false);
}

void NavigationController::setButton(std::weak_ptr<ui::View>& slot, const std::shared_ptr<ui::View>& button,
                                     bool animated, bool left) {
    CustomNavigationBar& bar = realNavigationBar();
    auto current = slot.lock();
    if (animated && !button && current) {
        // The button stays in its slot until its fade ends.
        ui::View::beginAnimations(left ? "1" : "0");
        ui::View::setAnimationCurve(ui::AnimationCurve::EaseInOut);
        ui::View::setAnimationDuration(kFade);
        std::weak_ptr<ui::View> faded = current;
        std::weak_ptr<ui::ViewController> me = weak_from_this();
        ui::View::setAnimationDidStopCallback([me, faded](const std::string& id, bool, void*) {
            auto self = me.lock();
            auto b = faded.lock();
            if (self && b) static_cast<NavigationController&>(*self).animationDidStop(id, b.get());
        });
        current->setAlpha(0);
        ui::View::commitAnimations();
        return;
    }
    if (current) {
        if (current == button) return;
        current->removeFromSuperview();
        slot.reset();
    }
    // A left button takes the back button's place: the back button is not left drawn under it.
    if (left) bar.backButton()->setHidden(button != nullptr);
    if (!button) return;
    slot = button;
    const ui::Size s = button->frame().size;
    const double x = left ? 5 : bar.frame().width() - s.width - 5;
    button->setFrame(ui::Rect(x, (kBarHeight - s.height) / 2, s.width, s.height));
    bar.addSubview(button);
    if (animated) {
        button->setAlpha(0);
        ui::View::animate(kFade, 0, ui::AnimationOptionCurveEaseInOut, [&] { button->setAlpha(1); });
    }
}

void NavigationController::animationDidStop(const std::string& animationID, ui::View* fadedButton) {
    std::weak_ptr<ui::View>* slot = animationID == "1" ? &leftButton_ : animationID == "0" ? &rightButton_ : nullptr;
    if (!slot || !fadedButton) return;
    // A button set while the fade ran has taken the slot: it stays.
    auto held = slot->lock();
    if (held.get() != fadedButton) return;
    held->removeFromSuperview();
    slot->reset();
    if (slot == &leftButton_) realNavigationBar().backButton()->setHidden(false);
}

void NavigationController::setBackButtonTitle(const std::string& title) { realNavigationBar().setBackButtonTitle(title); }

void NavigationController::setTitle(const std::string& title) { realNavigationBar().setTitle(title); }

void NavigationController::setTitleWithLogoHidden(const std::string& title) {
    realNavigationBar().setTitleWithLogoHidden(title);
}

void NavigationController::setTitleView(const std::shared_ptr<ui::View>& view) { realNavigationBar().setTitleView(view); }

std::shared_ptr<ui::Button> NavigationController::setLeftButtonTitle(const std::string& title, const void* target,
                                                                    std::function<void()> action) {
    const ui::Font font = ui::Font::systemFontOfSize(13);
    const double width = ui::sizeWithFont(title, font).width + 16;
    auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, width, 26), ui::ButtonType::Custom);
    ui::Layer& layer = button->layer();
    layer.setMasksToBounds(true);
    layer.setBorderWidth(1);
    layer.setCornerRadius(4);
    layer.setBorderColor(kBorderGreen);
    button->setTitle(title);
    button->setTitleColor(ui::Color::whiteColor(), ui::ControlStateNormal);
    button->setTitleColor(ui::Color::gray(), ui::ControlStateHighlighted);
    button->titleLabel().setFont(font);
    button->setTitleShadowColor(kTitleShadow, ui::ControlStateNormal);
    button->titleLabel().setShadowOffset({0, -1});
    if (action) button->addTarget(target, std::move(action), ui::ControlEventTouchUpInside);
    setLeftButton(button, true);
    return button;
}

std::shared_ptr<ui::Button> NavigationController::setRightButtonTitle(const std::string& title, const void* target,
                                                                     std::function<void()> action) {
    const ui::Font font = kit::heitiMedium(13);
    const double width = (title.empty() ? 0 : ui::sizeWithFont(title, font).width) + 16;
    auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, width, 29), ui::ButtonType::Custom);
    button->setBackgroundImage(ui::Image::imageNamed("btn_right_green.png"), ui::ControlStateNormal);
    button->setBackgroundImage(ui::Image::imageNamed("btn_right_green_click.png"), ui::ControlStateHighlighted);
    button->setTitle(title);
    button->titleLabel().setFont(font);
    button->setTitleColor(ui::Color::whiteColor(), ui::ControlStateNormal);
    if (action) button->addTarget(target, std::move(action), ui::ControlEventTouchUpInside);
    setRightButton(button, false);
    return button;
}

void NavigationController::setShowBackButtonItemAnimated(bool animated) {
    realNavigationBar().setShowBackButtonItemAnimated(animated);
}

void NavigationController::setHideBackButtonItemAnimated(bool animated) {
    realNavigationBar().setHideBackButtonItemAnimated(animated);
}
