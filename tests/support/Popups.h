#pragma once
// The alerts and sheets a screen shows, as tests look for them: the newest first.
#include <memory>
#include <string>
#include <vector>

#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/PopupView.h"

namespace popups {

// The newest shown popup of that kind that `match` accepts.
template <class T, class Match>
std::shared_ptr<T> newest(Match match) {
    auto shown = ui::PopupView::shownPopups();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (auto p = std::dynamic_pointer_cast<T>(*it); p && match(*p)) return p;
    return nullptr;
}

// The newest shown alert whose message is `message` (any message when empty).
inline std::shared_ptr<ui::AlertView> alert(const std::string& message = {}) {
    return newest<ui::AlertView>([&](const ui::AlertView& a) { return message.empty() || a.message() == message; });
}
inline std::shared_ptr<ui::ActionSheet> sheet() {
    return newest<ui::ActionSheet>([](const ui::ActionSheet&) { return true; });
}
inline std::vector<std::string> buttonsOf(const ui::PopupView& p) {
    std::vector<std::string> titles;
    for (int i = 0; i < p.numberOfButtons(); ++i) titles.push_back(p.buttonTitleAtIndex(i));
    return titles;
}

}  // namespace popups
