#include "InterfaceKit.h"

#include "HudTaskOverlay.h"
#include "UINavigationBar+CustomStyle.h"

void installInterfaceKit() {
    installNavigationBarCustomStyle();
    HudTaskOverlay::install();
}
