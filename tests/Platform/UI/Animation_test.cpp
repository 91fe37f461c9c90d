#include <gmock/gmock.h>

#include "UI/Animation.h"
#include "UI/View.h"
#include "UITest.h"

using namespace ui;

namespace {

class Animations : public UITest {};

TEST_F(Animations, ModelChangesAtOnceWhileTheDrawingInterpolates) {
    auto v = std::make_shared<View>(Rect(0, 0, 100, 100));
    window->addSubview(v);
    int completions = 0;
    bool finishedFlag = false;
    View::animate(1.0, 0, AnimationOptionCurveLinear, [&] {
        v->setFrame(Rect(200, 0, 100, 100));
        v->setAlpha(0);
    }, [&](bool finished) { ++completions, finishedFlag = finished; });
    EXPECT_EQ(v->frame(), Rect(200, 0, 100, 100));
    EXPECT_DOUBLE_EQ(v->alpha(), 0);
    fnd::Clock::advance(0.5);
    LayerState shown = v->layer().presentation();
    EXPECT_NEAR(shown.position.x, 150, 1e-6);
    EXPECT_NEAR(shown.opacity, 0.5, 1e-6);
    EXPECT_EQ(completions, 0);
    fnd::Clock::advance(0.4999);
    EXPECT_EQ(completions, 0);
    fnd::Clock::advance(0.0002);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(finishedFlag);
    fnd::Clock::advance(5);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(v->layer().hasAnimations());
    EXPECT_EQ(v->layer().presentation().position.x, 250);
}

TEST_F(Animations, CompletionsRunInOrderOfTheirEnds) {
    auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
    std::vector<std::string> order;
    View::animate(0.3, [&] { v->setAlpha(0.5); }, [&](bool) { order.push_back("a 0.3"); });
    View::animate(0.1, [&] { v->setCenter({1, 1}); }, [&](bool) { order.push_back("b 0.1"); });
    View::animate(0.3, [&] { v->setTransform(Transform::scale(2, 2)); }, [&](bool) { order.push_back("c 0.3"); });
    View::animate(0.2, 0.5, 0, [&] { v->setBounds(Rect(0, 0, 5, 5)); }, [&](bool) { order.push_back("d 0.2+0.5"); });
    View::animate(0.2, [] {}, [&](bool) { order.push_back("empty"); });  // nothing animates: at once
    fnd::Clock::advance(1);
    EXPECT_THAT(order, testing::ElementsAre("empty", "b 0.1", "a 0.3", "c 0.3", "d 0.2+0.5"));
}

TEST_F(Animations, OldStyleBlocksReportTheirIdAndAnInterruption) {
    auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
    std::vector<std::string> stops;
    int context = 5;
    View::beginAnimations("slide", &context);
    View::setAnimationDuration(1);
    View::setAnimationDidStopCallback([&](const std::string& id, bool finished, void* ctx) {
        stops.push_back(id + (finished ? " finished " : " stopped ") + std::to_string(*static_cast<int*>(ctx)));
    });
    v->setCenter({100, 100});
    View::commitAnimations();
    fnd::Clock::advance(0.5);
    v->layer().removeAllAnimations();
    EXPECT_THAT(stops, testing::ElementsAre("slide stopped 5"));
    fnd::Clock::advance(1);
    EXPECT_EQ(stops.size(), 1u);  // reported once
}

struct StopLog : AnimationDelegate {
    std::vector<std::string> log;
    void animationDidStart(Animation& a) override { log.push_back("start " + a.valueForKey("name").asString()); }
    void animationDidStop(Animation& a, bool finished) override {
        log.push_back((finished ? "stop " : "cut ") + a.valueForKey("name").asString());
    }
};

TEST_F(Animations, LayerAnimationsWithDelegatesFillModesAndKeyFrames) {
    auto v = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto delegate = std::make_shared<StopLog>();

    auto spin = BasicAnimation::animationWithKeyPath("transform.rotation.z");
    spin->fromValue = 0.0;
    spin->toValue = M_PI;
    spin->duration = 1;
    spin->fillMode = FillMode::Forwards;
    spin->removedOnCompletion = false;
    spin->delegate = delegate;
    spin->setValue("spin", "name");
    v->layer().addAnimation(spin, "spin");

    auto path = KeyframeAnimation::animationWithKeyPath("position");
    path->pathMoveTo({0, 0});
    path->pathLineTo({100, 0});
    path->pathLineTo({100, 100});
    path->duration = 2;
    path->delegate = delegate;
    path->setValue("path", "name");
    v->layer().addAnimation(path, "path");

    fnd::Clock::advance(0.5);
    LayerState s = v->layer().presentation();
    EXPECT_NEAR(std::atan2(s.transform.b, s.transform.a), M_PI / 2, 1e-9);
    EXPECT_NEAR(s.position.x, 50, 1e-6);
    fnd::Clock::advance(1.0);
    s = v->layer().presentation();
    EXPECT_NEAR(s.position.x, 100, 1e-6);
    EXPECT_NEAR(s.position.y, 50, 1e-6);
    EXPECT_NEAR(std::fabs(std::atan2(s.transform.b, s.transform.a)), M_PI, 1e-9);  // held by its fill mode
    EXPECT_TRUE(v->layer().animationForKey("spin") != nullptr);
    fnd::Clock::advance(1.0);
    EXPECT_EQ(v->layer().animationForKey("path"), nullptr);
    EXPECT_EQ(v->layer().presentation().position, v->center());
    EXPECT_THAT(delegate->log, testing::ElementsAre("start spin", "start path", "stop spin", "stop path"));

    // Replacing an animation under the same key cuts the old one.
    auto fade = BasicAnimation::animationWithKeyPath("opacity");
    fade->toValue = 0.0;
    fade->delegate = delegate;
    fade->setValue("fade", "name");
    v->layer().addAnimation(fade, "spin");
    fnd::Clock::advance(1);
    EXPECT_THAT(delegate->log, testing::ElementsAre("start spin", "start path", "stop spin", "stop path", "start fade",
                                                    "stop fade"));
}

TEST_F(Animations, GroupsAndTransitionsEndWithTheirDuration) {
    auto v = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto group = std::make_shared<AnimationGroup>();
    auto grow = BasicAnimation::animationWithKeyPath("transform.scale");
    grow->fromValue = 1.0;
    grow->toValue = 2.0;
    grow->duration = 1;
    auto fade = BasicAnimation::animationWithKeyPath("opacity");
    fade->fromValue = 1.0;
    fade->toValue = 0.0;
    fade->beginTime = 1;
    fade->duration = 1;
    group->animations = {grow, fade};
    group->duration = 2;
    int done = 0;
    group->completion = [&](bool finished) { done += finished; };
    v->layer().addAnimation(group, "");
    fnd::Clock::advance(1.5);
    LayerState s = v->layer().presentation();
    EXPECT_NEAR(s.opacity, 0.5, 1e-9);
    EXPECT_NEAR(s.transform.a, 1.0, 1e-9);  // the child ended and does not hold
    auto flip = std::make_shared<Transition>();
    flip->type = "oglFlip";
    flip->subtype = "fromLeft";
    flip->duration = 0.5;
    flip->completion = [&](bool finished) { done += finished; };
    v->layer().addAnimation(flip, "transition");
    fnd::Clock::advance(0.125);
    EXPECT_NEAR(v->layer().presentation().transform.a, 0.5, 1e-9);  // half turned towards edge-on
    fnd::Clock::advance(1);
    EXPECT_EQ(done, 2);
}

TEST(TimingFunction, CurvesKeepTheirEnds) {
    for (auto f : {TimingFunction::linear(), TimingFunction::easeIn(), TimingFunction::easeOut(),
                   TimingFunction::easeInEaseOut(), TimingFunction::defaultTiming()}) {
        EXPECT_DOUBLE_EQ(f.apply(0), 0);
        EXPECT_DOUBLE_EQ(f.apply(1), 1);
    }
    EXPECT_LT(TimingFunction::easeIn().apply(0.25), 0.25);
    EXPECT_GT(TimingFunction::easeOut().apply(0.25), 0.25);
    EXPECT_NEAR(TimingFunction::easeInEaseOut().apply(0.5), 0.5, 1e-6);
}

}  // namespace
