#include "TrelvaneWorks/NavigationController.h"

#include "KitTest.h"
#include "TrelvaneWorks/CustomNavigationBar.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/NavigationBar.h"
#include "UI/Text.h"
#include "UI/ViewController.h"

namespace {

class NavTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        nav = std::make_shared<NavigationController>(std::make_shared<ui::ViewController>());
        ui::setRootViewController(*window, nav);
    }
    void TearDown() override {
        ui::setRootViewController(*window, nullptr);
        nav.reset();
        KitTest::TearDown();
    }
    CustomNavigationBar& bar() { return nav->realNavigationBar(); }
    ui::Button& back() { return *bar().backButton(); }
    static std::shared_ptr<ui::Button> button(double w, double h) {
        return std::make_shared<ui::Button>(ui::Rect(0, 0, w, h), ui::ButtonType::Custom);
    }
    static bool fading(const ui::View& v) { return v.layer().hasAnimations(); }
    std::shared_ptr<NavigationController> nav;
};

TEST_F(NavTest, BarLiesOverTheInvisiblePlatformBar) {
    EXPECT_EQ(bar().frame(), ui::Rect(0, 20, 320, 44));
    EXPECT_EQ(bar().navigationController(), nav.get());
    EXPECT_LT(nav->navigationBar().alpha(), 0.001);
    EXPECT_FALSE(nav->navigationBar().isUserInteractionEnabled());
    EXPECT_FALSE(bar().showBackButtonItem());
    EXPECT_EQ(back().alpha(), 0);
    EXPECT_EQ(back().frame(), ui::Rect(5, 7, 50, 29));
    EXPECT_EQ(back().currentTitle(), "  返回");
    EXPECT_EQ(nav->leftButton(), nullptr);
    EXPECT_EQ(nav->rightButton(), nullptr);
    EXPECT_EQ(bar().layer().shadowOffset(), (ui::Size{0, 4}));
    EXPECT_DOUBLE_EQ(bar().layer().shadowOpacity(), 0.25);
}

TEST_F(NavTest, TitleAndLogoAreCentredTogether) {
    const ui::Font font = bar().titleLabel()->font();
    struct Case {
        std::string title;
        double width;
    };
    const double home = ui::sizeWithFont("Traffic", font).width;
    for (const Case& c : {Case{"Traffic", home}, Case{"", 0},
                          Case{"A title much too long to fit between the buttons", 180}}) {
        nav->setTitle(c.title);
        const ui::Rect label = bar().titleLabel()->frame();
        EXPECT_EQ(label.width(), c.width) << c.title;
        EXPECT_EQ(label.origin, (ui::Point{(320 - c.width + 24) / 2, 9})) << c.title;
        EXPECT_EQ(bar().logo()->frame(), ui::Rect((320 - c.width + 24) / 2 - 24, 11, 21, 22)) << c.title;
    }
    nav->setTitle("");
    EXPECT_EQ(bar().titleLabel()->frame(), ui::Rect(172, 9, 0, 0));
    EXPECT_EQ(bar().logo()->frame().x(), 148);

    nav->setTitleWithLogoHidden("Traffic");
    EXPECT_EQ(bar().titleLabel()->frame().x(), (320 - home) / 2);
    EXPECT_EQ(bar().logo()->frame(), ui::Rect());
    EXPECT_EQ(nav->title(), "");  // the controller's own title is left alone

    auto first = std::make_shared<ui::View>(ui::Rect(100, 5, 120, 34));
    auto second = std::make_shared<ui::View>(ui::Rect(110, 5, 100, 34));
    nav->setTitleView(first);
    nav->setTitleView(second);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(bar().subviews().back(), second);
    EXPECT_EQ(second->frame(), ui::Rect(110, 5, 100, 34));
    nav->setTitleView(nullptr);
    EXPECT_EQ(second->superview(), nullptr);
}

TEST_F(NavTest, ButtonSlotsPlaceReplaceAndIgnoreTheSameButton) {
    auto left = button(40, 30), right = button(60, 29);
    nav->setLeftButton(left, false);
    nav->setRightButton(right, false);
    EXPECT_EQ(left->frame(), ui::Rect(5, 7, 40, 30));
    EXPECT_EQ(right->frame(), ui::Rect(255, 7.5, 60, 29));
    EXPECT_EQ(nav->rightButton(), right);

    left->setFrame(ui::Rect(1, 1, 40, 30));
    nav->setLeftButton(left, true);  // the same button: nothing at all
    EXPECT_EQ(left->frame(), ui::Rect(1, 1, 40, 30));
    EXPECT_FALSE(fading(*left));

    auto empty = std::make_shared<NavigationController>(std::make_shared<ui::ViewController>());
    for (bool animated : {false, true}) {
        empty->setLeftButton(nullptr, animated);
        EXPECT_EQ(empty->leftButton(), nullptr);
    }

    auto newer = button(50, 30);
    nav->setLeftButton(newer, true);
    EXPECT_EQ(left->superview(), nullptr);  // the old one goes at once
    EXPECT_EQ(nav->leftButton(), newer);
    EXPECT_EQ(newer->alpha(), 1);
    advance(0.15);
    EXPECT_GT(newer->layer().presentation().opacity, 0);
    EXPECT_LT(newer->layer().presentation().opacity, 1);
    advance(0.2);
    EXPECT_FALSE(fading(*newer));
}

TEST_F(NavTest, FadingOutRemovesOnlyTheFadedButton) {
    for (bool left : {true, false}) {
        auto set = [&](const std::shared_ptr<ui::View>& b, bool animated) {
            left ? nav->setLeftButton(b, animated) : nav->setRightButton(b, animated);
        };
        auto held = [&] { return left ? nav->leftButton() : nav->rightButton(); };
        auto shown = button(40, 30);
        set(shown, false);
        set(nullptr, true);
        advance(0.2);
        EXPECT_EQ(held(), shown);  // still in its slot while it fades
        EXPECT_EQ(shown->superview(), &bar());
        advance(0.15);
        EXPECT_EQ(held(), nullptr);
        EXPECT_EQ(shown->superview(), nullptr);

        // A new button set while an old one fades out stays when that fade ends.
        auto old = button(40, 30), replacement = button(44, 30);
        set(old, false);
        set(nullptr, true);
        advance(0.1);
        set(replacement, false);
        EXPECT_EQ(old->superview(), nullptr);
        advance(0.5);
        EXPECT_EQ(held(), replacement);
        EXPECT_EQ(replacement->superview(), &bar());
        set(nullptr, false);
    }
}

TEST_F(NavTest, TextButtons) {
    int taps = 0;
    auto right = nav->setRightButtonTitle("Save", this, [&] { ++taps; });
    const double w = ui::sizeWithFont("Save", right->titleLabel().font()).width + 16;
    EXPECT_EQ(right->frame(), ui::Rect(320 - w - 5, 7.5, w, 29));
    EXPECT_EQ(right->titleLabel().font().fontName(), "STHeitiSC-Medium");
    EXPECT_FALSE(fading(*right));
    tap(right->convertPointToView({w / 2, 14}, nullptr));
    EXPECT_EQ(taps, 1);

    auto left = nav->setLeftButtonTitle("Edit", this, nullptr);
    EXPECT_EQ(left->frame().height(), 26);
    EXPECT_EQ(left->frame().y(), 9);
    EXPECT_EQ(left->layer().borderColor(), ui::Color::rgb255(97, 215, 55));
    EXPECT_TRUE(fading(*left));
}

TEST_F(NavTest, BackButtonShowsOnPushAndFadesOnPopToTheRoot) {
    nav->pushViewController(std::make_shared<ui::ViewController>(), true);
    EXPECT_TRUE(bar().showBackButtonItem());
    advance(0.15);
    EXPECT_GT(back().layer().presentation().opacity, 0);
    EXPECT_LT(back().layer().presentation().opacity, 1);
    advance(0.3);
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    EXPECT_EQ(back().alpha(), 1);

    nav->popViewControllerAnimated(false);  // three to two: stays
    EXPECT_EQ(back().alpha(), 1);
    EXPECT_TRUE(bar().showBackButtonItem());
    nav->popViewControllerAnimated(false);  // two to one: fades, even without animation
    EXPECT_FALSE(bar().showBackButtonItem());
    EXPECT_EQ(back().alpha(), 0);
    EXPECT_TRUE(fading(back()));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// A screen's own left button takes the back button's place: the back button is not drawn (nor
// tapped) under it, and comes back with its state when the left slot empties, at once or after a fade.
TEST_F(NavTest, ALeftButtonCoversNoBackButton) {
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    for (bool animated : {false, true}) {
        auto left = button(50, 29);
        nav->setLeftButton(left, false);
        EXPECT_TRUE(back().isHidden());
        EXPECT_TRUE(bar().showBackButtonItem());
        nav->setLeftButton(button(46, 29), false);  // replaced: still covered
        EXPECT_TRUE(back().isHidden());
        nav->setLeftButton(nullptr, animated);
        if (animated) {
            EXPECT_TRUE(back().isHidden());  // until the left button's fade ends
            advance(0.35);
        }
        EXPECT_FALSE(back().isHidden());
        EXPECT_EQ(back().alpha(), 1);
    }
    nav->setRightButton(button(40, 29), false);
    EXPECT_FALSE(back().isHidden());
}

TEST_F(NavTest, BackButtonPopsWithoutAnimationOnlyToTheRoot) {
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    advance(1);
    tap({30, 41});
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(ui::isTransitionPending());  // popped with the slide
    advance(1);
    tap({30, 41});
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(ui::isTransitionPending());  // back to the root at once
}

struct PopTaker : NavigationControllerDelegate {
    std::shared_ptr<ui::ViewController> answer;
    int calls = 0;
    std::optional<std::shared_ptr<ui::ViewController>> willPopViewController(NavigationController&, bool) override {
        ++calls;
        return answer;
    }
};

TEST_F(NavTest, ADelegateThatAnswersTakesThePop) {
    auto pushed = std::make_shared<ui::ViewController>();
    nav->pushViewController(pushed, false);
    auto taker = std::make_shared<PopTaker>();
    taker->answer = pushed;
    nav->setCustomNavDelegate(taker);
    EXPECT_EQ(nav->popViewControllerAnimated(true), pushed);
    EXPECT_EQ(taker->calls, 1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);  // left to the delegate
    EXPECT_FALSE(bar().showBackButtonItem());      // the fade still happens

    auto silent = std::make_shared<NavigationControllerDelegate>();
    nav->setCustomNavDelegate(silent);
    EXPECT_EQ(nav->popViewControllerAnimated(false), pushed);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(NavTest, HidingTheBarMovesTheCustomBarAndKeepsItInFront) {
    auto extra = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
    nav->view()->addSubview(extra);
    nav->setNavigationBarHidden(true, false);
    EXPECT_EQ(bar().frame(), ui::Rect(0, -44, 320, 44));
    EXPECT_EQ(nav->view()->subviews().back().get(), &bar());
    EXPECT_TRUE(nav->isNavigationBarHidden());
    nav->setNavigationBarHidden(false, true);
    EXPECT_EQ(bar().frame().y(), 20);
    advance(0.1);
    EXPECT_LT(bar().layer().presentation().frame().y(), 20);
}

}  // namespace
