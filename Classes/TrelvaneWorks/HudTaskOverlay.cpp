#include "TrelvaneWorks/HudTaskOverlay.h"

#include "TrelvaneWorks/ActivityIndicator.h"
#include "TrelvaneWorks/Hud.h"
#include "TrelvaneWorks/KitSupport.h"

HudTaskOverlay::HudTaskOverlay() : hud_(std::make_shared<Hud>()) {}

void HudTaskOverlay::show(const std::optional<std::string>& text) {
    hud_->setText(text.value_or(""));
    hud_->setDetailText("");
    hud_->show(true);
}

void HudTaskOverlay::hide() { hud_->hide(true); }

void HudTaskOverlay::setTexts(const std::string& title, const std::string& message, bool indicatorAnimating) {
    auto hud = hud_;
    hud->setText(title);
    hud->setDetailText(message);
    kit::runOnMainThread([hud, indicatorAnimating] {
        if (indicatorAnimating)
            hud->indicator()->startAnimating();
        else
            hud->indicator()->stopAnimating();
    });
}

void HudTaskOverlay::install() {
    BackgroundTaskHelper::setOverlayFactory([] { return std::make_shared<HudTaskOverlay>(); });
}
