#include "TrelvaneWorks/UINavigationBar+CustomStyle.h"

#include "TrelvaneWorks/CustomNavigationBar.h"
#include "UI/NavigationBar.h"

void applyDefaultStyle(ui::NavigationBar& bar) { CustomNavigationBar::applyDefaultStyle(bar); }

void installNavigationBarCustomStyle() {
    ui::NavigationBar::setBackgroundPainter(
        [](ui::NavigationBar&, ui::Painter& painter, const ui::Rect& rect) { drawCustomNavigationBarBackground(painter, rect); });
    ui::NavigationBar::setWillMoveToWindowHook([](ui::NavigationBar& bar, ui::Window*) { applyDefaultStyle(bar); });
}
