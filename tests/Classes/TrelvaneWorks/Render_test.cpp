/*
 * Stacks a pushed screen, the custom bar, a toast and the loading overlay in one window, then
 * draws the whole screen into an image. The pushed controller paints a known background colour, so
 * a sampled pixel tells whether that background or something above it was drawn. Frames are
 * checked next to the pixels, which separates a layout error from a drawing error. The clock has
 * to pass the entry animations before the drawing, but not the toast's own hiding time.
 */
#include <cstdlib>

#include "Foundation/Sandbox.h"
#include "KitTest.h"
#include "TrelvaneWorks/CustomAlertView.h"
#include "TrelvaneWorks/CustomNavigationBar.h"
#include "TrelvaneWorks/Hud.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/Renderer.h"
#include "UI/ViewController.h"

namespace {

class KitRender : public KitTest {
protected:
    void TearDown() override {
        // The root controller is taken off first because this line still needs `window`; the base
        // teardown follows.
        ui::setRootViewController(*window, nullptr);
        KitTest::TearDown();
    }
};

class TrafficScreen : public ui::ViewController {
public:
    void viewDidLoad() override {
        view()->setBackgroundColor(ui::Color::rgb255(236, 240, 232));
        auto label = std::make_shared<ui::Label>(ui::Rect(20, 300, 280, 30));
        label->setText("Used this month: 312 MB of 500 MB");
        label->setBackgroundColor(ui::Color::clear());
        view()->addSubview(label);
    }
};

TEST_F(KitRender, PushedScreenWithBarToastAndOverlay) {
    auto nav = std::make_shared<NavigationController>(std::make_shared<ui::ViewController>());
    ui::setRootViewController(*window, nav);
    auto screen = std::make_shared<TrafficScreen>();
    nav->pushViewController(screen, false);
    nav->setTitle("Traffic");
    nav->setRightButtonTitle("Save", nullptr, nullptr);
    auto toast = std::make_shared<CustomAlertView>("Your plan was saved", CustomAlertView::Top);
    toast->showInView(*screen->view());
    auto hud = std::make_shared<Hud>();
    hud->setText("Loading");
    hud->setDetailText("Please wait");
    hud->show(true);
    advance(1);  // every slide and fade has ended; the toast hides only after 3.75 s

    auto image = ui::renderScreen(1);
    ASSERT_TRUE(image);
    const std::string path = fnd::Sandbox::tmp() + "/pushed-screen.png";
    ASSERT_TRUE(image->writePNG(path));
    if (const char* dir = std::getenv("HALVERN_RENDER_DIR")) image->writePNG(std::string(dir) + "/pushed-screen.png");

    // Must stay the same colour as the one set in viewDidLoad, or the pixel comparisons below lose
    // their meaning.
    const std::uint32_t background = ui::rgba(236, 240, 232);
    EXPECT_EQ(image->pixelAt(5, 470), background);   // the screen under everything
    EXPECT_NE(image->pixelAt(160, 22), background);  // the bar under the status bar
    EXPECT_NE(image->pixelAt(5, 66), background);    // the toast just under the bar
    EXPECT_NE(image->pixelAt(25, 175), background);  // the overlay's panel
    EXPECT_EQ(screen->view()->frame().y(), 64);
    // The toast's bounds are converted with a null target, out of the screen's own coordinates, so
    // the 64 can be compared with the screen's top edge.
    EXPECT_EQ(toast->convertRectToView(toast->bounds(), nullptr).y(), 64);
    EXPECT_EQ(hud->frame(), ui::Rect(20, 170, 280, 140));
    EXPECT_EQ(nav->realNavigationBar().backButton()->alpha(), 1);
}

}  // namespace
