#pragma once
// The progress overlay as the background-task helper's loading overlay.
#include <memory>

#include "AppShell/BackgroundTaskHelper.h"

class Hud;

class HudTaskOverlay : public BackgroundTaskOverlay {
public:
    HudTaskOverlay();
    void show(const std::optional<std::string>& text) override;
    void hide() override;
    void setTexts(const std::string& title, const std::string& message, bool indicatorAnimating) override;
    const std::shared_ptr<Hud>& hud() const { return hud_; }

    // Makes the helper show this overlay; the app shell calls it once at start-up.
    static void install();

private:
    std::shared_ptr<Hud> hud_;
};
