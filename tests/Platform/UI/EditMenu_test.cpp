// The shared edit menu: a long press on a text input offers the actions it allows, a tap on one
// runs it, any other touch takes the menu away.
#include <gtest/gtest.h>

#include "UI/Driver.h"
#include "UI/MenuController.h"
#include "UI/Pasteboard.h"
#include "UI/TextField.h"
#include "UI/TextView.h"
#include "UITest.h"

using namespace ui;

namespace {

class EditMenuTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        d.settleTime = 0;
        Pasteboard::generalPasteboard().clear();
    }
    static std::vector<std::string> shown() { return MenuController::sharedMenuController().menuItemTitles(); }
    Driver d;
};

TEST_F(EditMenuTest, ALongPressOffersWhatTheInputAllowsAndATapRunsIt) {
    auto field = std::make_shared<TextField>(Rect(20, 100, 280, 30));
    field->setText("hello world");
    field->setPlaceholder("Name");
    window->addSubview(field);

    ASSERT_TRUE(d.tap("hello world"));  // a tap edits, without a menu
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(shown().empty());

    ASSERT_TRUE(d.longPress("hello world")) << d.lastError();
    EXPECT_EQ(shown(), (std::vector<std::string>{"Cut", "Copy", "Select", "Select All"}));  // nothing to paste yet
    ASSERT_TRUE(d.tap("Copy")) << d.lastError();
    EXPECT_EQ(Pasteboard::generalPasteboard().string(), "hello world");
    EXPECT_FALSE(MenuController::sharedMenuController().isMenuVisible());

    ASSERT_TRUE(d.longPress("hello world"));
    EXPECT_EQ(shown().size(), 5u);
    ASSERT_TRUE(d.tap("Cut"));
    EXPECT_EQ(field->text(), "");
    ASSERT_TRUE(d.longPress("Name"));
    ASSERT_TRUE(d.tap("Paste"));
    EXPECT_EQ(field->text(), "hello world");

    // A touch anywhere else takes the menu away.
    ASSERT_TRUE(d.longPress("hello world"));
    EXPECT_TRUE(MenuController::sharedMenuController().isMenuVisible());
    d.tap(Point{160, 400});
    EXPECT_FALSE(MenuController::sharedMenuController().isMenuVisible());
    EXPECT_FALSE(d.expect("Copy"));
}

TEST_F(EditMenuTest, ASecureFieldNeverOffersCopyOrCutAndTheMenuGoesWithItsInput) {
    Pasteboard::generalPasteboard().setString("pasted");
    auto secret = std::make_shared<TextField>(Rect(20, 100, 280, 30));
    secret->setSecureTextEntry(true);
    secret->setText("1234");
    window->addSubview(secret);
    ASSERT_TRUE(d.longPress(Point{160, 115}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Paste", "Select", "Select All"}));

    auto note = std::make_shared<TextView>(Rect(20, 200, 280, 100));
    note->setText("note");
    window->addSubview(note);
    ASSERT_TRUE(d.longPress(Point{160, 250}));  // the field resigns: its menu goes, the note's comes
    EXPECT_TRUE(note->isFirstResponder());
    EXPECT_EQ(shown(), (std::vector<std::string>{"Cut", "Copy", "Paste", "Select", "Select All"}));
    ASSERT_TRUE(d.tap("Select All"));
    EXPECT_EQ(note->selectedRange(), (TextRange{0, 4}));
    note->removeFromSuperview();
    note.reset();
    EXPECT_FALSE(MenuController::sharedMenuController().isMenuVisible());
}

}  // namespace
