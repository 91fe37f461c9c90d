#pragma once
// How the panel's screens sit in navigation stacks: the stack a modal screen is wrapped in, and
// the 50 x 29 back button the panel's own screens put on the left of their bar, and the photo
// picker they present.
#include <functional>
#include <memory>
#include <string>

namespace ui {
class Image;
class NavigationController;
class ViewController;
}  // namespace ui

// A new app navigation stack with `root` at the bottom.
std::shared_ptr<ui::NavigationController> makeHomeNavigationController(std::shared_ptr<ui::ViewController> root);
// Shows the bar and puts the "  Back" button on the left of `vc`'s bar; no right button.
void setHomeBackButton(ui::ViewController& vc, std::function<void()> action);
// The screen's title, on the app's custom bar when its stack has one.
void setHomeTitle(ui::ViewController& vc, const std::string& title);
// Presents the saved-photos picker over `host`; a cancel dismisses it, and `picked` gets the photo
// and does its own dismissing. Neither answer reaches `host` once `alive` is gone or false, since
// the picker may outlive the screen that asked for it. False when this build has no photo library.
bool presentHomePhotoPicker(ui::ViewController& host, std::weak_ptr<bool> alive,
                            std::function<void(std::shared_ptr<const ui::Image>)> picked);
// The 4-inch screen (568 points high).
bool isFourInchScreen();
