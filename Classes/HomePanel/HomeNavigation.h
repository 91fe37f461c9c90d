#pragma once
// How the panel's screens sit in navigation stacks: the stack a modal screen is wrapped in, and
// the 50 x 29 back button the panel's own screens put on the left of their bar.
#include <functional>
#include <memory>
#include <string>

namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

// A new app navigation stack with `root` at the bottom.
std::shared_ptr<ui::NavigationController> makeHomeNavigationController(std::shared_ptr<ui::ViewController> root);
// Shows the bar and puts the "  Back" button on the left of `vc`'s bar; no right button.
void setHomeBackButton(ui::ViewController& vc, std::function<void()> action);
// The screen's title, on the app's custom bar when its stack has one.
void setHomeTitle(ui::ViewController& vc, const std::string& title);
// The 4-inch screen (568 points high).
bool isFourInchScreen();
