#include <gmock/gmock.h>

#include "Foundation/NotificationCenter.h"
#include "UI/Button.h"
#include "UI/GestureRecognizer.h"
#include "UI/Keyboard.h"
#include "UI/PageControl.h"
#include "UI/Renderer.h"
#include "UI/ScreenCheck.h"
#include "UI/Image.h"
#include "UI/SegmentedControl.h"
#include "UI/Slider.h"
#include "UI/Switch.h"
#include "UI/TextField.h"
#include "UI/TextView.h"
#include "UITest.h"

using namespace ui;

namespace {

class Controls : public UITest {
protected:
    // Names of the control events an action saw, in order.
    std::vector<std::string> watch(Control& c) {
        events_ = std::make_shared<std::vector<std::string>>();
        const std::pair<unsigned, const char*> names[] = {
            {ControlEventTouchDown, "down"},         {ControlEventTouchUpInside, "up inside"},
            {ControlEventTouchUpOutside, "up outside"}, {ControlEventValueChanged, "value changed"},
            {ControlEventEditingChanged, "editing changed"}, {ControlEventTouchCancel, "cancel"},
            {ControlEventEditingDidBegin, "editing began"}, {ControlEventEditingDidEnd, "editing ended"},
        };
        for (auto [event, name] : names) {
            auto log = events_;
            std::string n = name;
            c.addTarget(this, [log, n] { log->push_back(n); }, event);
        }
        return {};
    }
    const std::vector<std::string>& seen() const { return *events_; }
    std::shared_ptr<std::vector<std::string>> events_;
};

TEST_F(Controls, ButtonFiresOnlyTheEventsOfTheGesture) {
    auto b = std::make_shared<Button>(Rect(100, 100, 80, 40));
    window->addSubview(b);
    watch(*b);
    tap({120, 120});
    EXPECT_THAT(seen(), testing::ElementsAre("down", "up inside"));

    events_->clear();
    auto t = down({120, 120});
    EXPECT_TRUE(b->isHighlighted());
    move(t, {300, 400});  // far beyond the control's touch margin
    EXPECT_FALSE(b->isHighlighted());
    up(t);
    EXPECT_THAT(seen(), testing::ElementsAre("down", "up outside"));

    events_->clear();
    b->setEnabled(false);
    tap({120, 120});
    EXPECT_TRUE(seen().empty());

    events_->clear();
    b->setEnabled(true);
    b->removeTarget(this, ControlEventTouchDown);
    tap({120, 120});
    EXPECT_THAT(seen(), testing::ElementsAre("up inside"));
}

TEST_F(Controls, ButtonStatesFallBackToNormal) {
    Button b(Rect(0, 0, 100, 40));
    b.setTitle("Save");
    b.setTitle("Saving", ControlStateHighlighted);
    b.setTitleColor(Color::red(), ControlStateSelected);
    EXPECT_EQ(b.currentTitle(), "Save");
    b.setHighlighted(true);
    EXPECT_EQ(b.currentTitle(), "Saving");
    EXPECT_EQ(b.titleLabel().text(), "Saving");
    b.setHighlighted(false);
    b.setSelected(true);
    EXPECT_EQ(b.currentTitle(), "Save");
    EXPECT_EQ(b.currentTitleColor(), Color::red());
    b.setHighlighted(true);  // selected and highlighted: the selected colour still applies
    EXPECT_EQ(b.currentTitleColor(), Color::red());
}

TEST_F(Controls, ValueControlsReportUserChangesOnly) {
    auto sw = std::make_shared<Switch>(Rect(10, 10, 0, 0));
    auto seg = std::make_shared<SegmentedControl>(std::vector<std::string>{"Day", "Month"});
    seg->setFrame(Rect(10, 100, 200, 30));
    auto pages = std::make_shared<PageControl>(Rect(10, 200, 100, 20));
    pages->setNumberOfPages(3);
    for (auto v : std::vector<std::shared_ptr<View>>{sw, seg, pages}) window->addSubview(v);

    watch(*sw);
    sw->setOn(true);
    EXPECT_TRUE(seen().empty());
    tap({20, 20});
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(std::count(seen().begin(), seen().end(), "value changed"), 1);

    watch(*seg);
    seg->setSelectedSegmentIndex(0);
    tap({50, 110});  // already selected: nothing changes
    EXPECT_EQ(std::count(seen().begin(), seen().end(), "value changed"), 0);
    tap({150, 110});
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    EXPECT_EQ(std::count(seen().begin(), seen().end(), "value changed"), 1);

    watch(*pages);
    tap({20, 210});  // left half on the first page
    EXPECT_EQ(pages->currentPage(), 0);
    tap({100, 210});
    tap({100, 210});
    tap({100, 210});  // already on the last page
    EXPECT_EQ(pages->currentPage(), 2);
    EXPECT_EQ(std::count(seen().begin(), seen().end(), "value changed"), 2);
}

TEST_F(Controls, SliderDragsFromTheThumb) {
    auto s = std::make_shared<Slider>(Rect(0, 0, 223, 23));
    s->setMaximumValue(10);
    window->addSubview(s);
    watch(*s);
    auto t = down({11, 11});  // on the thumb at 0
    move(t, {230, 11});  // past the end of the track
    up(t);
    EXPECT_DOUBLE_EQ(s->value(), 10);
    EXPECT_EQ(std::count(seen().begin(), seen().end(), "value changed"), 1);
    s->setValue(42);
    EXPECT_DOUBLE_EQ(s->value(), 10);  // clamped
}

TEST_F(Controls, GestureRecognizerCancelsTheViewsTouches) {
    auto b = std::make_shared<Button>(Rect(0, 0, 100, 100));
    window->addSubview(b);
    watch(*b);
    int taps = 0;
    b->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; }));
    tap({50, 50});
    EXPECT_EQ(taps, 1);
    EXPECT_THAT(seen(), testing::ElementsAre("down", "cancel"));

    int swipes = 0;
    auto swipe = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { ++swipes; });
    swipe->direction = SwipeLeft;
    window->addGestureRecognizer(swipe);
    auto t = down({250, 200});
    move(t, {220, 205});
    move(t, {180, 210});
    up(t);
    EXPECT_EQ(swipes, 1);
    t = down({100, 300});
    move(t, {200, 300});  // the other way
    up(t);
    EXPECT_EQ(swipes, 1);
}

TEST_F(Controls, LongPressWaitsForTheClock) {
    auto v = std::make_shared<View>(Rect(0, 0, 100, 100));
    window->addSubview(v);
    std::vector<GestureState> states;
    auto press = std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& g) { states.push_back(g.state()); });
    v->addGestureRecognizer(press);
    auto t = down({50, 50});
    fnd::Clock::advance(0.4);
    EXPECT_TRUE(states.empty());
    fnd::Clock::advance(0.2);
    up(t);
    EXPECT_THAT(states, testing::ElementsAre(GestureState::Began, GestureState::Ended));

    states.clear();
    up(down({50, 50}));  // released early: no press
    fnd::Clock::advance(1);
    EXPECT_TRUE(states.empty());
}

struct FieldDelegate : TextFieldDelegate {
    std::vector<std::string> calls;
    bool allowDigitsOnly = false;
    bool allowEnd = true;
    std::optional<bool> textFieldShouldBeginEditing(TextField&) override { return calls.push_back("should begin"), true; }
    void textFieldDidBeginEditing(TextField&) override { calls.push_back("did begin"); }
    std::optional<bool> textFieldShouldEndEditing(TextField&) override { return calls.push_back("should end"), allowEnd; }
    void textFieldDidEndEditing(TextField&) override { calls.push_back("did end"); }
    std::optional<bool> textFieldShouldChangeCharactersInRange(TextField&, TextRange r, const std::string& s) override {
        calls.push_back("change " + std::to_string(r.location) + "," + std::to_string(r.length) + " '" + s + "'");
        if (allowDigitsOnly) return s.find_first_not_of("0123456789") == std::string::npos;
        return std::nullopt;
    }
    std::optional<bool> textFieldShouldReturn(TextField&) override { return calls.push_back("should return"), true; }
};

TEST_F(Controls, TextFieldAsksItsDelegateInUtf16Units) {
    auto f = std::make_shared<TextField>(Rect(10, 10, 200, 31));
    window->addSubview(f);
    FieldDelegate d;
    f->setDelegate(&d);
    watch(*f);
    tap({20, 20});
    ASSERT_TRUE(f->isFirstResponder());
    f->insertText("密");
    f->insertText("😀");  // two UTF-16 units
    f->deleteBackward();
    d.allowDigitsOnly = true;
    f->insertText("x");
    f->insertText("7");
    EXPECT_EQ(f->text(), "密7");
    EXPECT_THAT(d.calls, testing::ElementsAre("should begin", "did begin", "change 0,0 '密'", "change 1,0 '😀'",
                                              "change 1,2 ''", "change 1,0 'x'", "change 1,0 '7'"));
    EXPECT_EQ(std::count(seen().begin(), seen().end(), "editing changed"), 4);

    d.calls.clear();
    d.allowEnd = false;
    EXPECT_FALSE(f->resignFirstResponder());
    EXPECT_TRUE(f->isFirstResponder());
    d.allowEnd = true;
    f->addTarget(this, [] {}, ControlEventEditingDidEndOnExit);
    f->insertText("\n");  // return with a did-end-on-exit target ends editing
    EXPECT_FALSE(f->isFirstResponder());
    EXPECT_THAT(d.calls, testing::ElementsAre("should end", "should return", "should end", "did end"));
}

TEST_F(Controls, ProtectedFieldsRefuseEditMenuActions) {
    struct Protected : TextField {
        using TextField::TextField;
        bool canPerformAction(const std::string&) const override { return false; }
    };
    auto plain = std::make_shared<TextField>(Rect(0, 0, 100, 30));
    auto secret = std::make_shared<Protected>(Rect(0, 40, 100, 30));
    secret->setSecureTextEntry(true);
    window->addSubview(plain);
    window->addSubview(secret);
    plain->becomeFirstResponder();
    EXPECT_TRUE(plain->paste("abc"));
    EXPECT_EQ(plain->text(), "abc");
    secret->becomeFirstResponder();
    EXPECT_FALSE(secret->paste("abc"));
    secret->insertText("pw");
    EXPECT_EQ(secret->text(), "pw");
    EXPECT_EQ(secret->displayText(), "●●");
}

TEST_F(Controls, KeyboardNotificationsFollowTheFirstResponder) {
    std::vector<std::string> log;
    auto& nc = fnd::NotificationCenter::defaultCenter();
    auto token = nc.addObserver("", [&](const fnd::Notification& n) {
        if (n.name.find("Keyboard") == std::string::npos) return;
        std::string end = n.userInfo.asDictionary().at(KeyboardFrameEndUserInfoKey).asString();
        log.push_back(n.name + " " + std::to_string(int(rectFromString(end).height())));
    });
    auto a = std::make_shared<TextField>(Rect(0, 0, 100, 30));
    auto b = std::make_shared<TextView>(Rect(0, 40, 100, 100));
    auto pad = std::make_shared<View>(Rect(0, 0, 320, 180));
    auto c = std::make_shared<TextField>(Rect(0, 150, 100, 30));
    c->setInputView(pad);
    for (auto v : std::vector<std::shared_ptr<View>>{a, b, c}) window->addSubview(v);

    a->becomeFirstResponder();
    EXPECT_THAT(log, testing::ElementsAre("UIKeyboardWillChangeFrameNotification 216", "UIKeyboardWillShowNotification 216"));
    fnd::Clock::advance(0.3);
    EXPECT_EQ(log.back(), "UIKeyboardDidShowNotification 216");
    log.clear();
    b->becomeFirstResponder();  // same height: the keyboard stays as it is
    EXPECT_TRUE(log.empty());
    Keyboard::shared().setInputMode("zh-Hans");
    a->becomeFirstResponder();
    fnd::Clock::advance(0.3);
    EXPECT_THAT(log, testing::Contains("UIKeyboardWillShowNotification 252"));
    EXPECT_THAT(log, testing::Contains("UIKeyboardDidShowNotification 252"));
    log.clear();
    c->becomeFirstResponder();
    EXPECT_THAT(log, testing::Contains("UIKeyboardWillShowNotification 180"));
    EXPECT_EQ(Keyboard::shared().window()->subviews().front(), pad);
    log.clear();
    c->resignFirstResponder();
    fnd::Clock::advance(0.3);
    EXPECT_THAT(log, testing::ElementsAre("UIKeyboardWillChangeFrameNotification 180", "UIKeyboardWillHideNotification 180",
                                          "UIKeyboardDidChangeFrameNotification 180", "UIKeyboardDidHideNotification 180"));
    EXPECT_FALSE(Keyboard::shared().isVisible());
    nc.removeObserver(token);
}

TEST(Application, LifecycleUrlsAndBadge) {
    struct Delegate : ApplicationDelegate {
        std::vector<std::string> calls;
        bool didFinishLaunching(Application&, const fnd::Value&) override { return calls.push_back("launch"), true; }
        void applicationWillResignActive(Application&) override { calls.push_back("resign"); }
        void applicationDidEnterBackground(Application&) override { calls.push_back("background"); }
        void applicationWillEnterForeground(Application&) override { calls.push_back("foreground"); }
        void applicationDidBecomeActive(Application&) override { calls.push_back("active"); }
    };
    auto d = std::make_shared<Delegate>();
    Application& app = Application::main(std::make_shared<Application>(), d);
    app.enterBackground();
    EXPECT_EQ(app.applicationState(), ApplicationState::Background);
    app.becomeActive();
    EXPECT_THAT(d->calls, testing::ElementsAre("launch", "active", "resign", "background", "foreground", "active"));

    EXPECT_TRUE(app.openURL("tel://10086"));
    EXPECT_FALSE(app.canOpenURL("weixin://x"));
    app.registerURLScheme("weixin");
    EXPECT_TRUE(app.canOpenURL("WeiXin://x"));
    EXPECT_FALSE(app.canOpenURL("no scheme"));
    EXPECT_THAT(app.openedURLs(), testing::ElementsAre("tel://10086"));
    app.setApplicationIconBadgeNumber(-3);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
    Application::main(std::make_shared<Application>(), nullptr);
}

}  // namespace

// A field draws its text and its placeholder vertically centred, as the phone does, unless told
// otherwise; the placeholder's grey is readable on white.
TEST_F(Controls, TextFieldCentresItsLineVertically) {
    window->setBackgroundColor(Color::whiteColor());
    auto field = std::make_shared<TextField>(Rect(0, 40, 200, 60));
    field->setFont(Font::systemFontOfSize(15));
    window->addSubview(field);
    // The rows of the field that hold ink.
    auto inkRows = [&] {
        auto screen = renderScreen(1);
        int top = -1, bottom = -1;
        for (int y = 40; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                if ((screen->pixelAt(x, y) >> 24) < 200) {
                    if (top < 0) top = y;
                    bottom = y;
                    break;
                }
        return std::pair{top, bottom};
    };
    for (const char* placeholder : {"", "Answer"}) {
        field->setPlaceholder(placeholder);
        field->setText(*placeholder ? "" : "Hello");
        auto [top, bottom] = inkRows();
        ASSERT_GE(top, 0) << placeholder;
        EXPECT_NEAR((top + bottom) / 2.0, 70, 3) << placeholder;
    }
    field->contentVerticalAlignment = ContentVerticalAlignment::Top;
    field->setNeedsDisplay();
    EXPECT_LT(inkRows().first, 46);
    EXPECT_GE(contrastRatio(TextField::placeholderColor().r(), TextField::placeholderColor().g(),
                            TextField::placeholderColor().b(), 1, 1, 1),
              4.5);
}

// A control writes on the tint an app chose in white or black, whichever reads better: the light
// green on-tint of the settings' switches takes black.
TEST_F(Controls, WordsOnATintTakeTheReadableInk) {
    struct Case {
        Color tint, ink;
    } cases[] = {{Color::rgb255(120, 197, 79), Color::black()}, {Color::rgb255(36, 124, 0), Color::whiteColor()},
                 {Color::whiteColor(), Color::black()}, {Color::black(), Color::whiteColor()},
                 {Color::rgb255(0, 64, 160), Color::whiteColor()}};
    for (const Case& c : cases) EXPECT_EQ(c.tint.readableText(), c.ink) << c.tint.description();
}
