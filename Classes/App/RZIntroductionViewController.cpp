/*
 * Shows the paged introduction without bar buttons, so its start button is the way on, and passes
 * that tap to the delegate.
 */
#include "App/RZIntroductionViewController.h"

#include "TrelvaneWorks/NavigationController.h"
#include "UI/Screen.h"

void RZIntroductionViewController::viewDidLoad() {
    if (auto* nc = navigationController()) {
        nc->setNavigationBarHidden(true, false);
        if (auto* app = dynamic_cast<NavigationController*>(nc)) {
            app->setLeftButton(nullptr, false);
            app->setRightButton(nullptr, false);
            app->setHideBackButtonItemAnimated(false);
        }
    }
    // Leaves 20 points off the screen height: 480 gives pages 460 high.
    double h = ui::Screen::mainScreen().bounds().size.height - 20;
    guide_ = std::make_shared<IntroductionGuideView>(ui::Rect{0, 0, 320, h});
    guide_->gvDelegate = this;
    view()->addSubview(guide_);
}

void RZIntroductionViewController::introductionGuideView(IntroductionGuideView&, ui::Button&) {
    if (delegate) delegate->didFinishRead();
}
