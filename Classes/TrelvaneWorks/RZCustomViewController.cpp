#include "TrelvaneWorks/RZCustomViewController.h"

#include "TrelvaneWorks/UIColor+Custom.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"

namespace {
std::shared_ptr<ui::Button> barButton(const ui::Rect& frame) {
    auto b = std::make_shared<ui::Button>(frame, ui::ButtonType::Custom);
    b->setBackgroundColor(ui::Color::whiteColor());
    b->showsTouchWhenHighlighted = true;
    b->reversesTitleShadowWhenHighlighted = true;
    return b;
}
}  // namespace

RZCustomViewController::RZCustomViewController()
    : topBar_(std::make_shared<ui::View>(ui::Rect(0, 0, 320, 44))),
      leftButton_(barButton(ui::Rect(5, 7, 40, 30))),
      rightButton_(barButton(ui::Rect(275, 7, 40, 30))),
      titleLabel_(std::make_shared<ui::Label>(ui::Rect(80, 7, 160, 30))) {
    topBar_->setBackgroundColor(customTopBarColor());
    leftButton_->addTarget(this, [this] { leftButtonTapped(); }, ui::ControlEventTouchUpInside);
    rightButton_->addTarget(this, [this] { rightButtonTapped(); }, ui::ControlEventTouchUpInside);
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->setTextColor(ui::Color::whiteColor());
    titleLabel_->setFont(ui::Font::systemFontOfSize(20));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    topBar_->addSubview(leftButton_);
    topBar_->addSubview(rightButton_);
    topBar_->addSubview(titleLabel_);
}

void RZCustomViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::whiteColor());
    view()->addSubview(topBar_);
}

void RZCustomViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto* nc = navigationController()) nc->setNavigationBarHidden(true, false);
    titleLabel_->setText(title());
    view()->bringSubviewToFront(topBar_.get());
}

void RZCustomViewController::leftButtonTapped() {
    if (auto* nc = navigationController()) nc->popViewControllerAnimated(true);
}
