#include "AppShell/IntroductionGuideView.h"

#include "AppShell/Image+FitScreen.h"
#include "Foundation/Bundle.h"
#include "Foundation/Format.h"
#include "UI/Font.h"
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
    // The words are the string table's, drawn over the plain picture so that they read in the
    // phone's language and the screen check sees them; a darker orange than the page's accents
    // reads at 4.5:1 on the white body, and darker still on the pressed one.
    start_->setTitle(fnd::localizedString("Start Experience"));
    start_->setTitleColor(ui::Color::rgb255(0xA8, 0x53, 0x0F));
    start_->setTitleColor(ui::Color::rgb255(0x80, 0x3E, 0x0A), ui::ControlStateHighlighted);
    start_->titleLabel().setFont(ui::Font::boldSystemFontOfSize(16));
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
