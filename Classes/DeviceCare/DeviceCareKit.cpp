/*
 * Builds the small pieces of interface that the device care screens have in common and sorts a
 * memory figure into a speed band. The functions keep no state: each works on the view or button
 * it is given, or returns a new one that the caller adds to its own view. Building a button also
 * runs the styling step, which can be applied by itself to change the look of a button that
 * already exists.
 */
#include "DeviceCare/DeviceCareKit.h"

#include "DeviceCare/DeviceCareText.h"
#include "TrelvaneWorks/KitSupport.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Animation.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/Screen.h"
#include "UI/ViewController.h"

namespace devicecare {

void setScreenView(ui::ViewController& screen, const ui::Color& background) {
    // The 20 and 44 points of the two bars come off the full screen height, so a 480-point screen
    // gives a view 416 points high.
    auto v = std::make_shared<ui::View>(ui::Rect(0, 0, 320, ui::Screen::mainScreen().bounds().height() - 20 - 44));
    v->setBackgroundColor(background);
    screen.setView(v);
}

int speedBand(int mebibytes) {
    // The tests run upwards and each checks only its upper bound, so their order matters: 159
    // fails the first, passes the second and gives 1. A negative figure lands in band 0.
    if (mebibytes < 130) return 0;
    if (mebibytes < 160) return 1;
    if (mebibytes < 200) return 2;
    return 3;
}

std::shared_ptr<ui::Label> plainLabel(const ui::Rect& frame, double size, const ui::Color& color, bool bold) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(bold ? ui::Font::boldSystemFontOfSize(size) : ui::Font::systemFontOfSize(size));
    l->setTextColor(color);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

void styleCareButton(ui::Button& button, ButtonLook look) {
    const ui::EdgeInsets caps{20, 7, 20, 7};
    auto green = kit::resizable(ui::Image::imageNamed("light_green_button.png"), caps);
    auto greenPressed = kit::resizable(ui::Image::imageNamed("light_green_button_click.png"), caps);
    auto gray = kit::resizable(ui::Image::imageNamed("light_gray_button.png"), caps);
    // A green title would not read on the green button: white there, dark slate on grey.
    if (look == ButtonLook::Green) {
        button.setBackgroundImage(green);
        button.setTitleColor(ui::Color::whiteColor());
    } else {
        button.setBackgroundImage(gray);
        button.setTitleColor(ui::Color::rgb255(38, 54, 68));
        // The pressed background is green for both looks, so the dark title has to turn white
        // while the finger is down.
        button.setTitleColor(ui::Color::whiteColor(), ui::ControlStateHighlighted);
    }
    button.setBackgroundImage(greenPressed, ui::ControlStateHighlighted);
}

std::shared_ptr<ui::Button> careButton(const ui::Rect& frame, const std::string& title, ButtonLook look, double fontSize) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setTitle(title);
    b->titleLabel().setFont(ui::Font::boldSystemFontOfSize(fontSize));
    styleCareButton(*b, look);
    return b;
}

void setBackButton(ui::ViewController& screen, std::function<void()> action) {
    // The cast gives null both for a screen outside any navigation controller and for one inside
    // another kind, and then no button is set. Call this once the screen is on the app's
    // navigation stack.
    auto* nav = dynamic_cast<NavigationController*>(screen.navigationController());
    if (!nav) return;
    auto back = std::make_shared<ui::Button>(ui::Rect(5, 7, 50, 29));
    back->setBackgroundImage(ui::Image::imageNamed("nav_button_back_normal.png"));
    back->setBackgroundImage(ui::Image::imageNamed("nav_button_back_click.png"), ui::ControlStateHighlighted);
    back->setTitle(deviceCareText("  Back"));
    back->setTitleColor(ui::Color::whiteColor());
    back->titleLabel().setFont(kit::heitiMedium(13));
    back->addTarget(&screen, std::move(action), ui::ControlEventTouchUpInside);
    nav->setLeftButton(back, false);
}

void bounceIn(ui::View& view) {
    auto bounce = ui::KeyframeAnimation::animationWithKeyPath("transform");
    // Values and key times pair up by index, so both lists need the same length. Over 0.9 s the
    // scale 1.9 falls at 0.45 s and 0.7 at 0.81 s.
    bounce->values = {ui::Transform::scale(0.5, 0.5), ui::Transform::scale(1.9, 1.9), ui::Transform::scale(0.7, 0.7),
                      ui::Transform::identity()};
    bounce->keyTimes = {0, 0.5, 0.9, 1.0};
    bounce->duration = 0.9;
    bounce->fillMode = ui::FillMode::Forwards;
    // Works together with the forwards fill: the finished animation stays on the layer. It ends on
    // the identity, so the held frame shows the view at its normal size.
    bounce->removedOnCompletion = false;
    view.layer().addAnimation(bounce, "bounce");
}

}  // namespace devicecare
