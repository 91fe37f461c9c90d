#pragma once
// The footer of a list that asks for its next page, with a spinner while that page loads.
#include <memory>

#include "TrelvaneWorks/CustomButton.h"

namespace ui {
class ActivityIndicatorView;
}

class MoreTableViewBtn : public CustomButton {
public:
    explicit MoreTableViewBtn(const ui::Rect& frame);
    std::string className() const override { return "MoreTableViewBtn"; }
    ui::ActivityIndicatorView& moreIndicator() const { return *moreIndicator_; }

private:
    std::shared_ptr<ui::ActivityIndicatorView> moreIndicator_;
};
