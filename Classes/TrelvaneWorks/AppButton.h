#pragma once
// An application icon above its name, as the about screen lists the maker's other apps.
#include <memory>

#include "UI/Button.h"

class AppButton : public ui::Button {
public:
    explicit AppButton(ui::ButtonType type = ui::ButtonType::Custom) : ui::Button(type) {}
    static std::shared_ptr<AppButton> buttonWithType(ui::ButtonType type) { return std::make_shared<AppButton>(type); }
    std::string className() const override { return "AppButton"; }
    void layoutSubviews() override;
};
