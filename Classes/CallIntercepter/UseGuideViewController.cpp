#include "CallIntercepter/UseGuideViewController.h"

#include "CallIntercepter/CallIntercepterController.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/NavigationController.h"
#include "UI/ScrollView.h"

void UseGuideViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, -44, 320, 460));
    scrollView_->setContentSize({960, 460});
    scrollView_->pagingEnabled = true;
    scrollView_->showsHorizontalScrollIndicator = false;
    scrollView_->showsVerticalScrollIndicator = false;
    scrollView_->setBackgroundColor(ui::Color::clear());
    const char* pages[] = {"guide_help_first.png", "guide_help_second.png", "guide_help_third.png"};
    for (int i = 0; i < 3; ++i) {
        auto page = std::make_shared<ui::ImageView>(ui::Rect(320.0 * i, 0, 320, 460));
        page->setImage(ui::Image::imageNamed(pages[i]));
        page->setUserInteractionEnabled(i == 2);
        scrollView_->addSubview(page);
        if (i != 2) continue;
        auto start = std::make_shared<ui::Button>(ui::Rect(80, 376, 160, 40));
        start->setBackgroundImage(ui::Image::imageNamed("guide_help_button_normal.png"));
        start->setBackgroundImage(ui::Image::imageNamed("guide_help_button_click.png"), ui::ControlStateHighlighted);
        start->setTitle("马上体验");
        start->setTitleColor(ui::Color::rgb255(57, 144, 1));
        start->addTarget(this, [this] { startUseApp(); }, ui::ControlEventTouchUpInside);
        page->addSubview(start);
    }
    view()->addSubview(scrollView_);
}

void UseGuideViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void UseGuideViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void UseGuideViewController::startUseApp() {
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<CallIntercepterController>(), false);
}
