#pragma once
// What the device care screens share: plain labels, the green and grey stretchable button
// backgrounds, the bar's back button and the bounce of a dial's labels.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "UI/Color.h"
#include "UI/Geometry.h"

namespace ui {
class Button;
class Label;
class View;
class ViewController;
}  // namespace ui

namespace devicecare {

// A screen's view under the status and navigation bars, in the background colour.
void setScreenView(ui::ViewController& screen, const ui::Color& background);

// Which of the four speeds free memory in MiB compares to: 0 up to 129, 1 to 159, 2 to 199, 3 from 200.
int speedBand(int mebibytes);

// A label with a clear background in the system font.
std::shared_ptr<ui::Label> plainLabel(const ui::Rect& frame, double size, const ui::Color& color, bool bold = false);

enum class ButtonLook { Green, Gray };
// The kit's stretchable button look (caps 20, 7, 20, 7), pressed green: a green button with a
// white title, or a grey one with a dark title.
std::shared_ptr<ui::Button> careButton(const ui::Rect& frame, const std::string& title, ButtonLook look, double fontSize = 16);
void styleCareButton(ui::Button& button, ButtonLook look);

// The bar's back button (50 x 29 at 5, 7, "  Back" in white Heiti 13) calling `action`, put in the
// left slot of the app's navigation controller of `screen`.
void setBackButton(ui::ViewController& screen, std::function<void()> action);

// Scales the view through 0.5, 1.9, 0.7 and 1.0 over 0.9 s (key times 0, 0.5, 0.9, 1), holding
// the last frame.
void bounceIn(ui::View& view);

}  // namespace devicecare
