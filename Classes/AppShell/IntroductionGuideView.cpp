#include "AppShell/IntroductionGuideView.h"

#include "AppShell/Image+FitScreen.h"
#include "Foundation/Format.h"
#include "UI/GestureRecognizer.h"
#include "UI/ImageView.h"
#include "UI/Screen.h"

IntroductionGuideView::IntroductionGuideView(const ui::Rect& frame) : ui::ScrollView(frame) {
    double h = ui::Screen::mainScreen().bounds().size.height - 20;
    setBackgroundColor(ui::Color::clear());
    setContentSize({960, h});
    setScrollEnabled(false);
    showsHorizontalScrollIndicator = false;
    for (int i = 0; i < 4; ++i) {
        auto page = std::make_shared<ui::ImageView>(ui::Rect{i * kPageWidth, 0, kPageWidth, h});
        page->setImage(imageFitScreenWithFileName(fnd::format("guide_%d.jpg", {i + 1})));
        addSubview(page);
    }
    start_ = std::make_shared<ui::Button>(ui::Rect{1045, screenSize() == 1 ? 450.0 : 380.0, 140, 40});
    start_->setBackgroundImage(ui::Image::imageNamed("btn_start_normal.png"));
    start_->setBackgroundImage(ui::Image::imageNamed("btn_start_click.png"), ui::ControlStateHighlighted);
    start_->setAccessibilityLabel("Start");
    start_->addTarget(this, [this] { _startMainPanel(); }, ui::ControlEventTouchUpInside);
    addSubview(start_);
    for (unsigned direction : {ui::SwipeLeft, ui::SwipeRight}) {
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>(
            [this, direction](ui::GestureRecognizer& g) {
                if (g.state() == ui::GestureRecognized) _handleSwipeFrom(direction);
            });
        swipe->direction = direction;
        addGestureRecognizer(swipe);
    }
}

void IntroductionGuideView::_handleSwipeFrom(unsigned direction) {
    double x = contentOffset().x;
    double next = direction == ui::SwipeRight ? x - kPageWidth : x + kPageWidth;
    bool ok = direction == ui::SwipeRight ? (next == 0 || next == 320 || next == 640)
                                          : (next == 320 || next == 640 || next == 960);
    if (ok) setContentOffset({next, contentOffset().y}, true);
}

void IntroductionGuideView::_startMainPanel() {
    if (gvDelegate) gvDelegate->introductionGuideView(*this, *start_);
}
