#pragma once
// The labels of the older backup home's buttons, and their colours: a green title, dark enough
// to read at 4.5:1 on white, and a near-black detail.
#include <memory>

#include "UI/Color.h"
#include "UI/Font.h"
#include "UI/Geometry.h"

namespace ui {
class Label;
class View;
}  // namespace ui

namespace olderbutton {

inline const ui::Color kGreenTitle = ui::Color::rgb255(33, 118, 10);
inline const ui::Color kDarkDetail = ui::Color::rgb255(31, 31, 31);

// A clear label added to the button; with a white shadow one point down when asked.
std::shared_ptr<ui::Label> addLabel(ui::View& button, const ui::Rect& frame, const ui::Font& font,
                                    const ui::Color& color, bool shadow);

}  // namespace olderbutton
