#include "HomePanel/MainPanelModules.h"

MainPanelModules& MainPanelModules::shared() {
    static MainPanelModules* modules = new MainPanelModules;
    return *modules;
}

void MainPanelModules::reset() {
    MainPanelModules& m = shared();
    m = MainPanelModules{};
}
