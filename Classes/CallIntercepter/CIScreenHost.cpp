#include "CallIntercepter/CIScreenHost.h"

CIScreenHost& CIScreenHost::shared() {
    static CIScreenHost host;
    return host;
}

void CIScreenHost::showLogoWindow() {
    if (auto& f = shared().createLogoWindow) f();
}

void CIScreenHost::hideLogoWindow() {
    if (auto& f = shared().changeLogoWindowLevelWithHidden) f(true);
}
