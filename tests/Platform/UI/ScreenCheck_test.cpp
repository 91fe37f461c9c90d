// The screen check on small screens built for the purpose: each fault a user meets is found, and a
// screen drawn as meant gives no finding.
#include <gmock/gmock.h>

#include "Foundation/Bundle.h"
#include "UI/Animation.h"
#include "UI/Driver.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/MenuController.h"
#include "UI/Painter.h"
#include "UI/ScreenCheck.h"
#include "UI/ScrollView.h"
#include "UI/TextField.h"
#include "UITest.h"

using namespace ui;
using testing::HasSubstr;

namespace {

class ScreenCheck : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        window->setBackgroundColor(Color::whiteColor());
    }
    std::shared_ptr<Label> label(const std::string& text, const Rect& frame, View* in = nullptr) {
        auto l = std::make_shared<Label>(frame);
        l->setText(text);
        l->setFont(Font::systemFontOfSize(15));
        l->setBackgroundColor(Color::clear());
        (in ? *in : static_cast<View&>(*window)).addSubview(l);
        return l;
    }
    std::shared_ptr<View> box(const Rect& frame, const Color& color, View* in = nullptr) {
        auto v = std::make_shared<View>(frame);
        v->setBackgroundColor(color);
        (in ? *in : static_cast<View&>(*window)).addSubview(v);
        return v;
    }
    // "kind text | detail" of each finding.
    std::vector<std::string> found() {
        std::vector<std::string> out;
        for (auto& f : checkScreenTexts()) {
            static const char* kinds[] = {"cut", "covered", "overlap", "contrast"};
            out.push_back(std::string(kinds[int(f.kind)]) + " " + f.text + " | " + f.detail);
        }
        return out;
    }
};

TEST_F(ScreenCheck, AScreenDrawnAsMeantHasNoFinding) {
    label("Settings", Rect(20, 40, 200, 20));
    auto bar = box(Rect(0, 80, 320, 44), Color::rgb255(40, 90, 20));
    auto title = label("About", Rect(100, 10, 120, 24), bar.get());
    title->setTextColor(Color::whiteColor());
    title->setTextAlignment(TextAlignment::Center);
    auto wrapped = label("A longer text that wraps onto more lines", Rect(20, 140, 160, 60));
    wrapped->setNumberOfLines(0);
    wrapped->setLineBreakMode(LineBreakMode::WordWrap);
    EXPECT_THAT(found(), testing::IsEmpty());
    EXPECT_EQ(screenCheckReport(), "");
}

TEST_F(ScreenCheck, CutTextsAreFoundUnlessTheyAreTheUsersOrScrolled) {
    // Ellipsized, clipped to its frame, clipped by a clipping parent, off the screen.
    auto tail = label("Change Password Question", Rect(20, 40, 80, 20));
    auto clip = label("Directory Enquiries", Rect(20, 70, 60, 20));
    clip->setLineBreakMode(LineBreakMode::Clip);
    auto clipping = box(Rect(20, 100, 100, 20), Color::whiteColor());
    clipping->setClipsToBounds(true);
    label("Password strength", Rect(40, 0, 200, 20), clipping.get());
    label("Next step", Rect(290, 140, 80, 20));
    // The user's own note may be cut as its row says; a scroll view shows rows in part.
    auto note = label("milk, bread, eggs and a lot more", Rect(20, 170, 80, 20));
    note->setShowsUserData(true);
    auto scroll = std::make_shared<ScrollView>(Rect(0, 200, 320, 50));
    scroll->setContentSize({320, 200});
    window->addSubview(scroll);
    label("Half a row", Rect(20, 40, 200, 20), scroll.get());

    EXPECT_THAT(found(), testing::ElementsAre("cut Change Password Question | does not fit its frame",
                                              "cut Directory Enquiries | does not fit its frame",
                                              "cut Password strength | clipped by View",
                                              "cut Next step | runs off the screen"));
}

TEST_F(ScreenCheck, TextsUnderLaterDrawingAreCoveredButTextsUnderAWholeLayerAreHidden) {
    label("Real-Time detection", Rect(20, 40, 200, 20));
    auto mark = std::make_shared<ImageView>(Rect(60, 40, 20, 20));
    ImageContext dot({20, 20}, false, 1);
    dot.painter().setFillColor(Color::blue());
    dot.painter().fillEllipse(Rect(0, 0, 20, 20));
    mark->setImage(dot.image());
    window->addSubview(mark);
    label("Forget password", Rect(20, 80, 200, 20));
    label("Velto Privacy Space", Rect(30, 84, 200, 20));
    // A ring in the text's own colour changes little of its letters, much of the ground between.
    label("Traffic", Rect(20, 120, 200, 20));
    auto ring = std::make_shared<ImageView>(Rect(55, 118, 24, 24));
    ImageContext circle({24, 24}, false, 1);
    circle.painter().setStrokeColor(Color::black());
    circle.painter().setLineWidth(1.5);
    circle.painter().strokeEllipse(Rect(2, 2, 20, 20));
    ring->setImage(circle.image());
    window->addSubview(ring);

    EXPECT_THAT(found(), testing::ElementsAre("covered Real-Time detection | under ImageView",
                                              "overlap Forget password | under the text \"Velto Privacy Space\"",
                                              "covered Traffic | under ImageView"));
    ring->removeFromSuperview();

    // A toast over the top of the screen covers nothing: it passes, on purpose.
    auto toast = box(Rect(0, 30, 320, 16), Color::rgb255(255, 246, 220));
    toast->setDrawsOverContent(true);
    label("Saved", Rect(20, 0, 100, 16), toast.get())->setTextColor(Color::rgb255(109, 71, 14));
    EXPECT_THAT(found(), testing::ElementsAre("covered Real-Time detection | under ImageView",
                                              "overlap Forget password | under the text \"Velto Privacy Space\""));
    toast->removeFromSuperview();

    // An alert's dimming over the whole screen hides what lies under it.
    auto dim = box(Rect(0, 0, 320, 480), Color(0, 0, 0, 0.6));
    auto message = label("Saved", Rect(100, 200, 120, 20), dim.get());
    message->setTextColor(Color::whiteColor());
    EXPECT_THAT(found(), testing::IsEmpty());
}

// The edit menu a long press brings lies over the texts next to its field until a touch takes it
// away: a layer laid over the screen, not a cover; its own items are checked as any text.
TEST_F(ScreenCheck, TheEditMenuOverAFieldsCaptionIsALayerNotACover) {
    label("电话号码", Rect(20, 62, 200, 20));
    auto field = std::make_shared<TextField>(Rect(20, 90, 280, 30));
    field->setText("13800138000");
    window->addSubview(field);
    Driver driver;
    driver.settleTime = 0;
    ASSERT_TRUE(driver.longPress("13800138000")) << driver.lastError();
    ASSERT_TRUE(MenuController::sharedMenuController().isMenuVisible());
    EXPECT_THAT(found(), testing::IsEmpty());
    MenuController::sharedMenuController().reset();
}

TEST_F(ScreenCheck, ContrastIsMeasuredAgainstWhatIsDrawnBehindTheLetters) {
    struct Case {
        const char* name;
        Color text, behind;
        double points;
        double alpha;  // of the view holding the label
        bool enabled;
        const char* finding;  // empty: none
    } cases[] = {
        {"white on light green", Color::whiteColor(), Color::rgb255(212, 237, 200), 15, 1, true, "1.25:1"},
        {"white on mid green, small", Color::whiteColor(), Color::rgb255(64, 174, 14), 15, 1, true, "2.89:1"},
        {"white on dark green, small", Color::whiteColor(), Color::rgb255(40, 110, 10), 15, 1, true, ""},
        {"grey on white, large", Color::white(0.55), Color::whiteColor(), 18, 1, true, ""},
        {"grey on white, small", Color::white(0.55), Color::whiteColor(), 17, 1, true, "needs 4.5:1"},
        {"black at a quarter, through its layer", Color::black(), Color::whiteColor(), 15, 0.25, true, "needs 4.5:1"},
        {"black at three quarters, through its layer", Color::black(), Color::whiteColor(), 15, 0.75, true, ""},
        {"a disabled label", Color::white(0.8), Color::whiteColor(), 15, 1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& v : std::vector<std::shared_ptr<View>>(window->subviews())) v->removeFromSuperview();
        // Inside a clipping parent, so that a translucent layer gathers its drawing off the screen's origin.
        auto frame = box(Rect(0, 40, 320, 60), Color::whiteColor());
        frame->setClipsToBounds(true);
        auto back = box(Rect(0, 0, 320, 60), c.behind, frame.get());
        back->setAlpha(c.alpha);
        auto l = label("Block Service", Rect(20, 20, 200, 24), back.get());
        l->setTextColor(c.text);
        l->setFont(Font::systemFontOfSize(c.points));
        l->setEnabled(c.enabled);
        auto f = found();
        if (!*c.finding) {
            EXPECT_THAT(f, testing::IsEmpty());
        } else {
            ASSERT_EQ(f.size(), 1u);
            EXPECT_THAT(f[0], HasSubstr("contrast Block Service"));
            EXPECT_THAT(f[0], HasSubstr(c.finding));
        }
    }
    EXPECT_NEAR(contrastRatio(1, 1, 1, 0, 0, 0), 21, 1e-9);
}

// The driver's check also names what the screen shows without a picture or a text.
TEST_F(ScreenCheck, TheScreenSettlesWhenItsTransitionsEndButNotForEndlessTurns) {
    struct Case {
        const char* name;
        double duration, repeats;
        bool hidden;
        bool settledAtOnce, settledAfterASecond;
    } cases[] = {
        {"a slide", 0.3, 1, false, false, true},
        {"a slide in a hidden view", 0.3, 1, true, true, true},
        {"a spinner turning for ever", 1, HUGE_VAL, false, true, true},
        {"a light circling for weeks", 2000000, 1, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto holder = box(Rect(0, 0, 100, 100), Color::whiteColor());
        auto v = box(Rect(10, 10, 50, 50), Color::black(), holder.get());
        holder->setHidden(c.hidden);
        auto turn = BasicAnimation::animationWithKeyPath("transform.rotation.z");
        turn->toValue = 6.28;
        turn->duration = c.duration;
        turn->repeatCount = c.repeats;
        v->layer().addAnimation(turn, "turn");
        EXPECT_EQ(screenIsSettled(), c.settledAtOnce);
        fnd::Clock::advance(1);
        EXPECT_EQ(screenIsSettled(), c.settledAfterASecond);
        holder->removeFromSuperview();
    }
}

TEST_F(ScreenCheck, DriverCheckNamesMissingPicturesAndTexts) {
    Driver driver;
    label("Settings", Rect(20, 40, 200, 20));
    fnd::Bundle::resetMissingTexts();
    EXPECT_TRUE(driver.checkScreen()) << driver.lastError();

    auto missing = std::make_shared<ImageView>(Image::imageNamed("no_such_picture_40x40.png"));
    missing->setFrame(Rect(20, 100, 40, 40));
    window->addSubview(missing);
    label(fnd::localizedString("No such key here"), Rect(20, 160, 280, 20));
    EXPECT_FALSE(driver.checkScreen());
    EXPECT_THAT(driver.lastError(), HasSubstr("missing text \"No such key here\""));
    EXPECT_THAT(driver.lastError(), HasSubstr("missing image \"no_such_picture_40x40.png\""));
    // A key is named at the first check after its lookup.
    missing->removeFromSuperview();
    EXPECT_TRUE(driver.checkScreen()) << driver.lastError();
}

}  // namespace
