/*
 * Runs two windows over the app: a 20-point strip at the top with a logo button and short notices,
 * and a dimmed window that holds the guide's controller. The logo and the controller's delegate
 * call both end in _didTapLogo, which opens or closes the guide according to shown_. Showing
 * either window makes it key, so the main window is made key again each time. Notices are drawn in
 * the strip, so createLogoWindow has to run first.
 */
#include "AppShell/SystemSettingsGuide.h"

#include <cmath>

#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "Foundation/RunLoop.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Device.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Screen.h"
#include "UI/Text.h"
#include "UI/Window.h"

SystemSettingsGuide::SystemSettingsGuide() = default;

SystemSettingsGuide::~SystemSettingsGuide() {
    // The delayed hide of a notice captures this and must not run once the object is gone.
    fnd::RunLoop::main().cancelPerforms(this);
    if (logoWindow_) logoWindow_->setHidden(true);
    if (guideWindow_) guideWindow_->setHidden(true);
}

// Gives key status, and with it keyboard input, back to the app's own window; does nothing when
// there is no delegate or window.
void SystemSettingsGuide::restoreMainWindowKey() {
    auto& app = ui::Application::sharedApplication();
    if (auto* d = app.delegate())
        if (auto w = d->window()) w->makeKeyWindow();
}

void SystemSettingsGuide::createLogoWindow() {
    // The first call builds the strip; later calls undo changeLogoWindowLevelWithHidden by raising
    // the level and fading back in.
    if (!logoWindow_) {
        logoWindow_ = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 20});
        logoWindow_->setWindowLevel(ui::WindowLevelStatusBar + 1);
        logoWindow_->setBackgroundColor(ui::Color::clear());
        logoWindow_->makeKeyAndVisible();
        // atof reads only the leading number: "5.1.1" becomes 5.1 and gets the logo, "4.3.5"
        // becomes 4.3 and does not. The window itself exists either way and can still carry
        // notices.
        double version = std::atof(ui::Device::currentDevice().systemVersion().c_str());
        if (version > 4.4) {
            auto backing = std::make_shared<ui::View>(ui::Rect{295, 0, 25, 20});
            backing->setBackgroundColor(ui::Color::darkGray());
            logoWindow_->addSubview(backing);
            auto logo = std::make_shared<ui::ImageView>(ui::Rect{299, 2, 15, 15});
            logo->setBackgroundColor(ui::Color::clear());
            logo->setImage(ui::Image::imageNamed("Veltologo_21x22.png"));
            logo->setAlpha(0.8);
            logoWindow_->addSubview(logo);
            // Added last, over the backing and the logo, so that it receives the touch; it acts on
            // touch down, without waiting for the release.
            auto button = std::make_shared<ui::Button>(ui::Rect{295, 0, 25, 20});
            button->showsTouchWhenHighlighted = true;
            button->setAccessibilityLabel("Settings guide");
            button->addTarget(this, [this] { _didTapLogo(); }, ui::ControlEventTouchDown);
            logoWindow_->addSubview(button);
        }
    } else {
        logoWindow_->setWindowLevel(ui::WindowLevelStatusBar + 1);
        auto w = logoWindow_;
        ui::View::animate(0.5, [w] { w->setAlpha(1); });
        logoWindow_->makeKeyAndVisible();
    }
    restoreMainWindowKey();
}

void SystemSettingsGuide::changeLogoWindowLevelWithHidden(bool hidden) {
    if (!logoWindow_) return;
    // The level drops whether or not the strip is to be hidden; only the fade depends on the
    // argument.
    logoWindow_->setWindowLevel(ui::WindowLevelStatusBar);
    if (hidden) {
        auto w = logoWindow_;
        ui::View::animate(0.5, [w] { w->setAlpha(0); });
    }
    restoreMainWindowKey();
}

void SystemSettingsGuide::_didTapLogo() {
    if (shown_) _hideGuideWindow();
    else _showGuideWindow();
    // Flipped after the call, so the completion in _showGuideWindow, running once the fade is
    // over, reads true unless another tap has closed the guide.
    shown_ = !shown_;
}

void SystemSettingsGuide::_showGuideWindow() {
    if (!guideWindow_) {
        guideWindow_ = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, ui::Screen::mainScreen().bounds().size.height});
        guideWindow_->setBackgroundColor(ui::Color(0, 0, 0, 0.5));
    }
    // Two levels below the raised logo strip, which keeps the logo reachable for closing the
    // guide.
    guideWindow_->setWindowLevel(ui::WindowLevelStatusBar - 1);
    guideWindow_->setAlpha(0);
    auto w = guideWindow_;
    // The controller is made only after the fade-in, and anew for each opening, because
    // _hideGuideWindow releases it.
    ui::View::animate(0.2, 0, ui::AnimationOptionCurveEaseInOut, [w] { w->setAlpha(1); }, [this](bool) {
        if (!shown_) return;  // closed again before the fade ended
        controller_ = std::make_shared<SystemSettingsGuideViewController>();
        controller_->delegate = this;
        ui::setRootViewController(*guideWindow_, controller_);
    });
    guideWindow_->makeKeyAndVisible();
    restoreMainWindowKey();
    // Only openings are counted, and only while this setting is true.
    if (Configuration::objectForKey("KeyJoinUserExperience").truth()) FeatureCount::sharedFetureCount().count(14000);
}

void SystemSettingsGuide::_hideGuideWindow() {
    if (!guideWindow_) return;
    auto w = guideWindow_;
    ui::View::animate(0.04, [w] { w->setAlpha(0); }, [w](bool) { w->setHidden(true); });
    ui::setRootViewController(*guideWindow_, nullptr);
    controller_.reset();
}

void SystemSettingsGuide::systemSettingsGuideViewController(SystemSettingsGuideViewController&, bool) {
    // Closes through the same toggle as the logo, so that shown_ stays in step with the window.
    _didTapLogo();
}

void SystemSettingsGuide::showIndicator(const std::string& text, double delay, std::function<void()> completion) {
    if (!logoWindow_) return;
    if (!notice_) {
        notice_ = std::make_shared<ui::Label>(ui::Rect{62, 0, 196, 20});
        notice_->setBackgroundColor(ui::Color::black());
        notice_->setTextColor(ui::Color::rgb255(191, 191, 191));
        notice_->setFont(ui::Font::boldSystemFontOfSize(14));
        notice_->setTextAlignment(ui::TextAlignment::Center);
        logoWindow_->addSubview(notice_);
    }
    notice_->setText(text);
    // The width follows the text up to 200. A text 100 wide starts at x = 110; one at the limit
    // runs from 60 to 260, clear of the logo button at 295.
    double width = std::min(200.0, notice_->sizeThatFits({200, 20}).width);
    notice_->setFrame({std::floor(320 - width) / 2, 0, width, 20});
    notice_->setAlpha(0);
    auto label = notice_;
    ui::View::animate(0.2, [label] { label->setAlpha(1); });
    // A newer notice replaces the pending hide of an earlier one, and its completion with it.
    fnd::RunLoop::main().cancelPerforms(this, "_hideIndicatorWithCompletion");
    // The delay runs from this call, so it includes the 0.2 seconds of fading in.
    fnd::RunLoop::main().performAfter(this, "_hideIndicatorWithCompletion", delay,
                                      [this, completion] { _hideIndicatorWithCompletion(completion); });
}

void SystemSettingsGuide::_hideIndicatorWithCompletion(std::function<void()> completion) {
    auto label = notice_;
    if (label) ui::View::animate(0.1, [label] { label->setAlpha(0); });
    // Runs as soon as the fade-out has been started, not when it ends; an empty completion is
    // skipped.
    if (completion) completion();
}
