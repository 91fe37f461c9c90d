#pragma once
// The app's look for the platform navigation bars (the stacks that have no custom bar): the bar
// image as background and the bar shadow whenever a bar moves to a window.
namespace ui {
class NavigationBar;
}

void applyDefaultStyle(ui::NavigationBar& bar);
// Installs the look for every platform bar; calling it again changes nothing.
void installNavigationBarCustomStyle();
