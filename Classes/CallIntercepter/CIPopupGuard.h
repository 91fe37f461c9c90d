#pragma once
// Alerts and sheets hold their delegate by a plain pointer. A screen keeps its shown popups here;
// when the screen goes, popups still on screen (or fading out) lose their delegate instead of
// calling into a released screen.
#include <memory>
#include <vector>

#include "UI/ActionSheet.h"
#include "UI/AlertView.h"

class CIPopupGuard {
public:
    CIPopupGuard() = default;
    ~CIPopupGuard();
    CIPopupGuard(const CIPopupGuard&) = delete;
    CIPopupGuard& operator=(const CIPopupGuard&) = delete;

    // Shows the popup and keeps an eye on it.
    void show(const std::shared_ptr<ui::AlertView>& alert);
    void show(const std::shared_ptr<ui::ActionSheet>& sheet, ui::View* inView);
    // The interception screens' alert for a change the store refused.
    void showSaveFailure();

private:
    std::vector<std::weak_ptr<ui::AlertView>> alerts_;
    std::vector<std::weak_ptr<ui::ActionSheet>> sheets_;
};
