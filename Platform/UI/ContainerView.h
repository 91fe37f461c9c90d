#pragma once
// Internal to the kit: the view of a container controller, which hands its layout to the
// controller (the bars and the child's view are placed whenever the view lays out).
#include <functional>
#include <string>

#include "UI/View.h"

namespace ui {

class ContainerView : public View {
public:
    ContainerView(std::string name, const Rect& frame, std::function<void()> layout)
        : View(frame), name_(std::move(name)), layout_(std::move(layout)) {
        setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    }
    std::string className() const override { return name_; }
    void layoutSubviews() override {
        if (layout_) layout_();
    }
    // The controller is going away before its view.
    void detach() { layout_ = nullptr; }

private:
    std::string name_;
    std::function<void()> layout_;
};

}  // namespace ui
