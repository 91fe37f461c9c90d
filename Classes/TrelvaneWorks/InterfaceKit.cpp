#include "TrelvaneWorks/InterfaceKit.h"

#include "TrelvaneWorks/HudTaskOverlay.h"
#include "TrelvaneWorks/UINavigationBar+CustomStyle.h"

void installInterfaceKit() {
    installNavigationBarCustomStyle();
    HudTaskOverlay::install();
}
