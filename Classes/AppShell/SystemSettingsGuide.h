#pragma once
// The status-bar logo in a window of its own for the life of the app: tapping it drops down a
// guide to eight switches of the device's settings; the same window shows short notices over the
// status bar.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "AppShell/SystemSettingsGuideViewController.h"

namespace ui {
class Button;
class Label;
class Window;
}  // namespace ui

class SystemSettingsGuide : public SystemSettingsGuideViewControllerDelegate {
public:
    SystemSettingsGuide();
    ~SystemSettingsGuide() override;

    void createLogoWindow();
    void changeLogoWindowLevelWithHidden(bool hidden);
    void showIndicator(const std::string& text, double hiddenAfterDelay, std::function<void()> completion = nullptr);
    bool guideViewIsShowing() const { return shown_; }
    void systemSettingsGuideViewController(SystemSettingsGuideViewController&, bool hidden) override;

    void _didTapLogo();
    std::shared_ptr<ui::Window> logoWindow() const { return logoWindow_; }
    std::shared_ptr<ui::Window> guideWindow() const { return guideWindow_; }
    std::shared_ptr<ui::Label> noticeLabel() const { return notice_; }

private:
    void _showGuideWindow();
    void _hideGuideWindow();
    void _hideIndicatorWithCompletion(std::function<void()> completion);
    void restoreMainWindowKey();

    bool shown_ = false;
    std::shared_ptr<ui::Window> logoWindow_, guideWindow_;
    std::shared_ptr<ui::Label> notice_;
    std::shared_ptr<SystemSettingsGuideViewController> controller_;
};
