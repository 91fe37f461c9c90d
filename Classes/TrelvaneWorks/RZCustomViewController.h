#pragma once
// A controller that draws its own green top bar with a left button, a right button and a title,
// and hides the navigation bar whenever it comes on screen.
#include <memory>

#include "UI/ViewController.h"

namespace ui {
class Button;
class Label;
class View;
}  // namespace ui

class RZCustomViewController : public ui::ViewController {
public:
    RZCustomViewController();
    std::string className() const override { return "RZCustomViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Pops this controller, animated.
    virtual void leftButtonTapped();
    // For subclasses.
    virtual void rightButtonTapped() {}

    const std::shared_ptr<ui::View>& topBar() const { return topBar_; }
    const std::shared_ptr<ui::Button>& leftButton() const { return leftButton_; }
    const std::shared_ptr<ui::Button>& rightButton() const { return rightButton_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

private:
    std::shared_ptr<ui::View> topBar_;
    std::shared_ptr<ui::Button> leftButton_, rightButton_;
    std::shared_ptr<ui::Label> titleLabel_;
};
