// The vault's name entry: the name rule for every keystroke, the bar above the keyboard, the
// confirm and cancel roles of its button, and the owner's own too-long message.
#include "UI/AlertView.h"
#include "UI/Button.h"
#include "UI/Driver.h"
#include "UI/Keyboard.h"
#include "UI/PopupView.h"
#include "UI/Toolbar.h"
#include "VaultUITest.h"
#include "ZadiviDav/Views/Base/UIAlbumNameInput.h"

namespace {

using Refusal = UIAlbumNameInput::Refusal;

// 23 letters leave room for one more letter but not for one Chinese character, which therefore
// counts for more than a letter. One bad character refuses the whole typed text, as "a b" shows.
// Empty typed text is a deletion and passes even at 25 letters, or a name already too long could
// not be shortened.
TEST(NameRule, EveryKeystrokeIsCheckedForItsCharactersAndTheLength) {
    const std::string ascii23(23, 'a'), ascii24(24, 'a');
    std::string cjk12;
    // The string constructor used above repeats a single char, while this character takes three
    // bytes in UTF-8, so it is appended in a loop.
    for (int i = 0; i < 12; ++i) cjk12 += "相";
    const struct {
        std::string current, typed;
        Refusal refusal;
    } cases[] = {
        {"", "a", Refusal::None},       {"", "Z", Refusal::None},         {"", "9", Refusal::None},
        {"", "_", Refusal::None},       {"", "相", Refusal::None},        {"", "ab相册", Refusal::None},  // a paste
        {"", " ", Refusal::Character},  {"", "-", Refusal::Character},    {"", "é", Refusal::Character},
        {"", ".", Refusal::Character},  {"", "😀", Refusal::Character},    {"", "a b", Refusal::Character},
        {ascii23, "x", Refusal::None},  {ascii23, "相", Refusal::Length},  {ascii24, "x", Refusal::Length},
        {cjk12, "相", Refusal::Length}, {cjk12, "", Refusal::None},        {ascii24 + "b", "", Refusal::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UIAlbumNameInput::checkKeystroke(c.current, c.typed), c.refusal) << c.current.size() << " + " << c.typed;
}

// Logs the calls in the order they come and answers with what the test has set. While tooLong is
// empty, the entry falls back on its own message.
struct Owner : UIAlbumNameInputDelegate {
    std::optional<bool> cancel;
    std::optional<std::string> tooLong;
    std::vector<std::string> log;
    std::optional<bool> keyBoardShouldReturn(UIAlbumNameInput& input, ui::TextField& field) override {
        log.push_back("return " + field.text());
        // The owner closes the entry from inside its callback, so the entry must stand being taken
        // down while it still waits for the answer. The text is logged first, ahead of the closing
        // calls.
        input.passWordInputExitWithoutAnimation();
        return true;
    }
    void uiWillAppear(UIAlbumNameInput&) override { log.push_back("will appear"); }
    void uiDidAppear(UIAlbumNameInput&) override { log.push_back("did appear"); }
    void uiWillDisappear(UIAlbumNameInput&) override { log.push_back("will disappear"); }
    void uiDidDisappear(UIAlbumNameInput&) override { log.push_back("did disappear"); }
    std::optional<bool> canBeCanceled(UIAlbumNameInput&) override { return cancel; }
    std::optional<std::string> getExceedLengthLimitationWarning(UIAlbumNameInput&) override { return tooLong; }
};

class NameEntry : public VaultUITest {
protected:
    // The keyboard is shared by the whole process, so it is reset here, or its state would reach
    // the next test.
    void TearDown() override {
        ui::PopupView::dismissAllSilently();
        input.reset();
        ui::Keyboard::shared().reset();
        VaultUITest::TearDown();
    }
    // The button's role depends on the placeholder, the tag and the owner's answer about
    // cancelling, so a test sets owner.cancel before calling this. The wait lets the appearing
    // finish, after which "did appear" is in the log.
    void show(const std::string& placeholder, int tag = 0) {
        input = std::make_shared<UIAlbumNameInput>("", &owner, placeholder);
        input->tag = tag;
        input->showKeyBoard();
        driver.wait(1);
    }
    // Declared before the entry, which holds its address: members are destroyed in reverse order,
    // so the owner goes last.
    Owner owner;
    std::shared_ptr<UIAlbumNameInput> input;
    ui::Driver driver;
};

TEST_F(NameEntry, TheBarSitsOnTheKeyboardAndRefusedKeystrokesSayWhy) {
    owner.cancel = true;
    show("Name of new album");
    EXPECT_EQ(owner.log, (std::vector<std::string>{"will appear", "did appear"}));
    EXPECT_TRUE(input->albumNameField().isFirstResponder());
    // The bar is 55 high and its bottom edge meets the keyboard's top. With a keyboard 216 high,
    // for example, the bar would start at 480 - 55 - 216 = 209 and end at 264.
    EXPECT_EQ(input->toolbar().frame(), ui::Rect(0, 480 - 55 - ui::Keyboard::shared().height(), 320, 55));
    ASSERT_TRUE(driver.type("Trip_1"));
    EXPECT_EQ(input->albumNameField().text(), "Trip_1");
    driver.type("-");  // refused, with the character alert
    EXPECT_TRUE(driver.expect("相册名称仅支持下划线、数字、英文大小写字母与中文"));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_EQ(input->albumNameField().text(), "Trip_1");
    // 24 letters are exactly the limit, so the next letter is refused for length and not for its
    // character.
    input->albumNameField().setText(std::string(24, 'a'));
    driver.type("b");
    EXPECT_EQ(input->albumNameField().text(), std::string(24, 'a'));
    EXPECT_TRUE(driver.expect("相册名称太长，请重新输入"));
    ui::PopupView::dismissAllSilently();
    // Set while the entry is already up: the owner is asked for its message after the showing, not
    // once at the start.
    owner.tooLong = "Name of audio too long,Pls re-edit";
    driver.type("b");
    EXPECT_TRUE(driver.expect("Name of audio too long,Pls re-edit"));
}

TEST_F(NameEntry, TheBarsButtonConfirmsOrCancelsAsTheOwnerAllows) {
    // Cancelable with a placeholder: the button confirms; a tap on the dark layer cancels.
    owner.cancel = true;
    show("Name of new album");
    ASSERT_TRUE(input->keyboardButton());
    EXPECT_EQ(input->keyboardButton()->titleForState(ui::ControlStateNormal), "进入");
    driver.type("相册");
    ASSERT_TRUE(driver.tap("进入"));
    EXPECT_EQ(owner.log.back(), "did disappear");
    // The closing calls come after the confirm, so the confirmed text is looked for anywhere in
    // the log.
    EXPECT_NE(std::find(owner.log.begin(), owner.log.end(), "return 相册"), owner.log.end());
    EXPECT_FALSE(input->toolbar().superview());

    owner.log.clear();
    show("Name of new album");
    driver.tap(ui::Point{160, 100});
    driver.wait(1);
    // The whole log is compared, so a cancel that also confirmed would show up as an extra
    // "return" line.
    EXPECT_EQ(owner.log, (std::vector<std::string>{"will appear", "did appear", "will disappear", "did disappear"}));
    EXPECT_FALSE(input->topView().superview());

    // Not cancelable: the layer does nothing, and without tag 9 the button has no role.
    owner.cancel = false;
    owner.log.clear();
    show("Name of new album");
    driver.tap(ui::Point{160, 100});
    driver.wait(1);
    EXPECT_TRUE(input->isShown());
    EXPECT_EQ(input->keyboardButton()->titleForState(ui::ControlStateNormal), "");
    // The tap closed nothing, so the entry is taken down by hand before show() puts another in its
    // place.
    input->passWordInputExitWithoutAnimation();
    // With no placeholder and an owner that still forbids cancelling, the tag alone gives the
    // button its confirm role.
    show("", UIAlbumNameInput::kConfirmTag);
    EXPECT_EQ(input->keyboardButton()->titleForState(ui::ControlStateNormal), "进入");
}

}  // namespace
