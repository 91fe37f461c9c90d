#pragma once
// What the test simulator's screens share: their big green buttons.
#include <functional>
#include <memory>
#include <string>

#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/Image.h"

namespace testscreens {

// A 200 x 45 button at (60, y) of the view, with a white bold title, that runs the action.
inline void addButton(ui::View& view, const void* owner, const std::string& title, double y, std::function<void()> action) {
    auto b = std::make_shared<ui::Button>(ui::Rect(60, y, 200, 45));
    b->setBackgroundImage(ui::Image::imageNamed("light_green_button.png")->stretchableImage(10, 0));
    b->setTitle(title);
    b->setTitleColor(ui::Color::whiteColor());
    b->titleLabel().setFont(ui::Font::boldSystemFontOfSize(17));
    b->addTarget(owner, std::move(action), ui::ControlEventTouchUpInside);
    view.addSubview(b);
}

}  // namespace testscreens
