#include <gmock/gmock.h>

#include "UI/Label.h"
#include "UI/View.h"
#include "UITest.h"

using namespace ui;

namespace {

class Recorder : public View {
public:
    using View::View;
    std::vector<std::string>* log = nullptr;
    std::string name;
    void touchesBegan(const TouchSet&, const Event&) override { log->push_back(name + " began"); }
    void touchesEnded(const TouchSet&, const Event&) override { log->push_back(name + " ended"); }
    void touchesCancelled(const TouchSet&, const Event&) override { log->push_back(name + " cancelled"); }
};

class HitTest : public UITest {};

TEST_F(HitTest, SkipsHiddenTransparentNonInteractiveAndOutsideParent) {
    struct Case {
        const char* what;
        std::function<void(View& parent, View& child)> change;
        Point probe;
        bool childHit;
    };
    const Case cases[] = {
        {"plain", [](View&, View&) {}, {30, 30}, true},
        {"hidden", [](View&, View& c) { c.setHidden(true); }, {30, 30}, false},
        {"alpha 0", [](View&, View& c) { c.setAlpha(0); }, {30, 30}, false},
        {"alpha 0.01 still takes touches", [](View&, View& c) { c.setAlpha(0.01); }, {30, 30}, true},
        {"no interaction", [](View&, View& c) { c.setUserInteractionEnabled(false); }, {30, 30}, false},
        {"parent without interaction", [](View& p, View&) { p.setUserInteractionEnabled(false); }, {30, 30}, false},
        // The child reaches past its parent; the part outside the parent never takes touches.
        {"outside parent", [](View&, View&) {}, {110, 30}, false},
        {"outside parent, clipping", [](View& p, View&) { p.setClipsToBounds(true); }, {110, 30}, false},
        {"moved by transform", [](View&, View& c) { c.setTransform(Transform::translation(40, 0)); }, {25, 30}, false},
    };
    for (const auto& c : cases) {
        auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
        auto child = std::make_shared<View>(Rect(20, 20, 120, 30));
        parent->addSubview(child);
        c.change(*parent, *child);
        View* hit = parent->hitTest(c.probe, nullptr);
        EXPECT_EQ(hit == child.get(), c.childHit) << c.what;
    }
}

TEST_F(HitTest, TopmostSubviewWinsAndOrderOperationsChangeIt) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto a = std::make_shared<View>(Rect(0, 0, 50, 50));
    auto b = std::make_shared<View>(Rect(0, 0, 50, 50));
    auto c = std::make_shared<View>(Rect(0, 0, 50, 50));
    root->addSubview(a);
    root->addSubview(b);
    EXPECT_EQ(root->hitTest({10, 10}, nullptr), b.get());
    root->bringSubviewToFront(a.get());
    EXPECT_EQ(root->hitTest({10, 10}, nullptr), a.get());
    root->sendSubviewToBack(a.get());
    EXPECT_EQ(root->subviews().front(), a);
    root->insertSubviewAbove(c, a.get());
    ASSERT_EQ(root->subviews().size(), 3u);
    EXPECT_EQ(root->subviews()[1], c);
    root->insertSubviewBelow(b, a.get());  // moving within the same parent
    EXPECT_EQ(root->subviews()[0], b);
    EXPECT_EQ(root->subviews()[1], a);
    c->removeFromSuperview();
    EXPECT_EQ(c->superview(), nullptr);
    EXPECT_EQ(root->subviews().size(), 2u);
}

TEST_F(HitTest, EventCatcherSeesTouchesBeforeTheView) {
    std::vector<std::string> log;
    struct Catcher : Application {
        std::vector<std::string>* log;
        void sendEvent(Event& e) override {
            for (auto& t : e.touches) log->push_back(t->phase == TouchPhase::Began ? "app began" : "app other");
            Application::sendEvent(e);
        }
    };
    auto catcher = std::make_shared<Catcher>();
    catcher->log = &log;
    Application& app = Application::main(catcher, nullptr);
    auto v = std::make_shared<Recorder>(Rect(10, 10, 50, 50));
    v->log = &log, v->name = "view";
    window->addSubview(v);
    tap({20, 20}, app);
    EXPECT_THAT(log, testing::ElementsAre("app began", "view began", "app other", "view ended"));
    // Ignoring interaction events: the catcher still sees them, views do not.
    log.clear();
    app.beginIgnoringInteractionEvents();
    tap({20, 20}, app);
    app.endIgnoringInteractionEvents();
    EXPECT_THAT(log, testing::ElementsAre("app began", "app other"));
    Application::main(std::make_shared<Application>(), nullptr);
}

TEST_F(HitTest, TouchesStayWithTheirViewAndConvertIntoIt) {
    std::vector<std::string> log;
    auto v = std::make_shared<Recorder>(Rect(100, 200, 50, 50));
    v->log = &log, v->name = "v";
    window->addSubview(v);
    auto t = down({110, 210});
    EXPECT_EQ(t->view.lock(), v);
    EXPECT_EQ(t->locationInView(v.get()), (Point{10, 10}));
    move(t, {300, 400});
    up(t);
    EXPECT_THAT(log, testing::ElementsAre("v began", "v ended"));
}

TEST(ViewGeometry, FrameCentreBoundsAndTransform) {
    View v(Rect(10, 20, 100, 50));
    EXPECT_EQ(v.center(), (Point{60, 45}));
    EXPECT_EQ(v.bounds(), Rect(0, 0, 100, 50));
    v.setCenter({100, 100});
    EXPECT_EQ(v.frame(), Rect(50, 75, 100, 50));
    v.setTransform(Transform::scale(2, 2));
    EXPECT_EQ(v.frame(), Rect(0, 50, 200, 100));
    EXPECT_EQ(v.bounds().size, (Size{100, 50}));  // the transform leaves the bounds alone
    v.setTransform(Transform::identity());
    v.setBounds(Rect(0, 0, 40, 40));
    EXPECT_EQ(v.frame(), Rect(80, 80, 40, 40));  // bounds resize around the centre
}

TEST(ViewGeometry, AutoresizingFollowsTheSuperview) {
    auto parent = std::make_shared<View>(Rect(0, 0, 320, 480));
    auto bar = std::make_shared<View>(Rect(0, 436, 320, 44));
    bar->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    auto fixed = std::make_shared<View>(Rect(10, 10, 50, 50));
    parent->addSubview(bar);
    parent->addSubview(fixed);
    parent->setFrame(Rect(0, 0, 320, 568));
    EXPECT_EQ(bar->frame(), Rect(0, 524, 320, 44));
    EXPECT_EQ(fixed->frame(), Rect(10, 10, 50, 50));
    parent->setFrame(Rect(0, 0, 160, 568));
    EXPECT_EQ(bar->frame(), Rect(0, 524, 160, 44));
}

TEST(ViewGeometry, ConvertsPointsAcrossBranches) {
    auto root = std::make_shared<View>(Rect(0, 0, 320, 480));
    auto a = std::make_shared<View>(Rect(10, 10, 100, 100));
    auto b = std::make_shared<View>(Rect(5, 5, 20, 20));
    auto c = std::make_shared<View>(Rect(200, 300, 50, 50));
    root->addSubview(a);
    a->addSubview(b);
    root->addSubview(c);
    EXPECT_EQ(b->convertPointToView({1, 1}, c.get()), (Point{-184, -284}));
    EXPECT_EQ(c->convertPointToView({0, 0}, b.get()), (Point{185, 285}));
    EXPECT_EQ(b->convertRectToView(Rect(0, 0, 20, 20), root.get()), Rect(15, 15, 20, 20));
}

TEST(ViewTree, TagsLayoutAndDump) {
    struct Counting : View {
        using View::View;
        int layouts = 0;
        void layoutSubviews() override { ++layouts; }
    };
    auto root = std::make_shared<Counting>(Rect(0, 0, 100, 100));
    auto label = std::make_shared<Label>(Rect(1, 2, 30, 20));
    label->setText("你好 Hi");
    label->setTag(7);
    auto hidden = std::make_shared<View>(Rect(0, 0, 5, 5));
    hidden->setHidden(true);
    hidden->setTag(9);
    root->addSubview(label);
    label->addSubview(hidden);
    EXPECT_EQ(root->viewWithTag(9), hidden.get());
    EXPECT_EQ(root->viewWithTag(42), nullptr);
    root->layoutIfNeeded();
    root->layoutIfNeeded();
    EXPECT_EQ(root->layouts, 1);
    root->setFrame(Rect(0, 0, 100, 120));
    root->layoutIfNeeded();
    EXPECT_EQ(root->layouts, 2);
    EXPECT_EQ(dumpViewTree(*root),
              "View {0, 0, 100, 120}\n"
              "  Label {1, 2, 30, 20} \"你好 Hi\" tag=7\n"
              "    View {0, 0, 5, 5} tag=9 hidden\n");
}

// A label is printed whole on its own line, whatever it holds: a NUL does not end it, a line break
// does not split the view's line, and quotes and backslashes stay readable.
TEST(ViewTree, TheDumpPrintsEveryTextWholeWithControlCharactersEscaped) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {std::string("a\0b", 3), "\"a\\x00b\""},
        {"two\nlines\tand\r", "\"two\\nlines\\tand\\r\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {"\x1b[31m\x7f", "\"\\x1b[31m\\x7f\""},
        {"你好", "\"你好\""},
    };
    for (const auto& c : cases) {
        auto label = std::make_shared<Label>(Rect(0, 0, 10, 10));
        label->setText(c.text);
        label->setAccessibilityLabel(c.text);
        EXPECT_EQ(dumpViewTree(*label), "Label {0, 0, 10, 10} " + c.shown + " label=" + c.shown + "\n");
    }
}

TEST(ViewTree, RemovingAViewResignsItsFirstResponder) {
    struct Input : View {
        using View::View;
        bool canBecomeFirstResponder() const override { return true; }
    };
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto box = std::make_shared<View>(Rect(0, 0, 50, 50));
    auto input = std::make_shared<Input>(Rect(0, 0, 10, 10));
    root->addSubview(box);
    box->addSubview(input);
    ASSERT_TRUE(input->becomeFirstResponder());
    box->removeFromSuperview();
    EXPECT_EQ(Responder::firstResponder(), nullptr);
}

}  // namespace

namespace {

TEST_F(HitTest, ExclusiveTouchKeepsOtherTouchesOut) {
    std::vector<std::string> log;
    auto a = std::make_shared<Recorder>(Rect(0, 0, 100, 100));
    auto b = std::make_shared<Recorder>(Rect(100, 0, 100, 100));
    a->log = b->log = &log;
    a->name = "a", b->name = "b";
    a->setExclusiveTouch(true);
    window->addSubview(a);
    window->addSubview(b);
    auto first = down({50, 50});
    auto second = down({150, 50});  // ignored while the exclusive view holds a touch
    up(second);
    up(first);
    EXPECT_EQ(log, (std::vector<std::string>{"a began", "a ended"}));
}

}  // namespace

namespace {

TEST_F(HitTest, ATouchOutlivingItsWindowGoesNowhere) {
    auto popup = std::make_shared<Window>(Rect(0, 0, 100, 100));
    popup->setWindowLevel(WindowLevelAlert);
    popup->setHidden(false);
    std::vector<std::string> log;
    auto v = std::make_shared<Recorder>(Rect(0, 0, 100, 100));
    v->log = &log, v->name = "v";
    popup->addSubview(v);
    auto t = down({50, 50});
    popup.reset();
    v.reset();
    up(t);
    EXPECT_EQ(log, (std::vector<std::string>{"v began"}));
}

}  // namespace

namespace {

TEST(ViewTree, MovingAViewTellsItOnceAndKeepsItsFirstResponder) {
    struct Hooks : View {
        using View::View;
        std::vector<std::string> calls;
        bool canBecomeFirstResponder() const override { return true; }
        void willMoveToSuperview(View* s) override { calls.push_back(s ? "will move" : "will leave"); }
        void didMoveToSuperview() override { calls.push_back(superview() ? "did move" : "did leave"); }
    };
    auto a = std::make_shared<View>(Rect(0, 0, 10, 10));
    auto b = std::make_shared<View>(Rect(0, 0, 10, 10));
    auto v = std::make_shared<Hooks>(Rect(0, 0, 5, 5));
    a->addSubview(v);
    ASSERT_TRUE(v->becomeFirstResponder());
    b->addSubview(v);
    EXPECT_TRUE(a->subviews().empty());
    EXPECT_EQ(v->superview(), b.get());
    EXPECT_TRUE(v->isFirstResponder());
    v->removeFromSuperview();
    EXPECT_FALSE(v->isFirstResponder());
    EXPECT_EQ(v->calls, (std::vector<std::string>{"will move", "did move", "will move", "did move", "will leave", "did leave"}));
}

}  // namespace
