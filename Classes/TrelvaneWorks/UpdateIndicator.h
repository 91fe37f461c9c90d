#pragma once
// The progress panel of long vault operations (imports, exports, deletions): a dark 180 x 158 panel
// with a spinner, a text of any number of lines and a "Cancel" button, centred over a transparent
// cover that takes every touch of the screen beneath while it shows.
#include <functional>
#include <memory>
#include <string>

#include "UI/View.h"

namespace ui {
class ActivityIndicatorView;
class Button;
class Label;
}  // namespace ui

class UpdateIndicator : public ui::View {
public:
    explicit UpdateIndicator(const ui::Rect& frame);
    std::string className() const override { return "UpdateIndicator"; }

    ui::View& panel() const { return *panel_; }
    ui::ActivityIndicatorView& activityIndicator() const { return *activityIndicator_; }
    ui::Label& lblIndicator() const { return *lblIndicator_; }
    ui::Button& btnCancel() const { return *btnCancel_; }

    // Shows the text at the height it needs within 138 points and puts the button 15 points below;
    // the panel keeps its size.
    void setIndicator(const std::string& text);
    void addCancelBtnTarget(const void* owner, std::function<void()> action, unsigned events);

private:
    std::shared_ptr<ui::View> panel_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
    std::shared_ptr<ui::Label> lblIndicator_;
    std::shared_ptr<ui::Button> btnCancel_;
};
