// The app's own keyboards: key frames from the layout tables, shift and the layout switch, reused
// keys that keep nothing of the other layout, the pop-up, the click sound, the numeric pad's
// reports, and the driver typing on the keys as a person would.
#include "AppShell/Configuration.h"
#include "UI/Driver.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "VaultUITest.h"
#include "ZadiviDav/Views/Base/KeyboardButton.h"
#include "ZadiviDav/Views/Base/NumericKeyBoard.h"
#include "ZadiviDav/Views/Base/PwdTextField.h"
#include "ZadiviDav/Views/Base/KeyboardASCIINumericSign.h"
#include "ZadiviDav/Views/Base/CommonData.h"
#include "UI/Keyboard.h"
#include "UI/Window.h"

namespace {

class Keyboards : public VaultUITest {};

TEST_F(Keyboards, KeysSitWhereTheLayoutTablesPutThem) {
    auto k = keyboardInWindow();
    struct Case {
        int index;
        ui::Rect frame;
    } letters[] = {
        {0, {2, 8, 30, 41}},      // q
        {9, {290, 8, 30, 41}},    // p
        {10, {18, 61, 30, 41}},   // a
        {18, {274, 61, 30, 41}},  // l
        {19, {3, 116, 39, 41}},   // shift
        {20, {50, 116, 30, 41}},  // z
        {27, {281, 116, 39, 41}}, // delete
        {28, {3, 170, 74, 41}},   // layout switch
        {29, {82, 170, 30, 41}},  // @
        {35, {274, 170, 30, 41}}, // *
    };
    for (auto& c : letters) {
        ASSERT_NE(k->keyButtonAtIndex(c.index), nullptr) << c.index;
        EXPECT_EQ(k->keyButtonAtIndex(c.index)->frame(), c.frame) << "letters key " << c.index;
    }
    k->setIsNumbericSignKeyboard(true);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(k->keyButtonAtIndex(i)->frame(), ui::Rect(2 + 106 * (i % 3), 8 + 52 * (i / 3), 104, 50)) << "digit key " << i;
    EXPECT_EQ(k->getKeyBtnFrameWithIndex(12), ui::Rect());
    EXPECT_EQ(k->getKeyBtnFrameWithIndex(-1), ui::Rect());
}

TEST_F(Keyboards, ShiftRaisesLettersOnlyAndStaysOnUntilPressedOrTheLayoutSwitches) {
    auto k = keyboardInWindow();
    KeyRecorder rec;
    k->setDelegate(&rec);
    auto* shiftKey = k->keyButtonAtIndex(19);
    auto plain = shiftKey->imageForState(ui::ControlStateNormal);
    ASSERT_NE(plain, nullptr);
    press(*shiftKey);
    press(*k->keyButtonAtIndex(10));  // a
    press(*k->keyButtonAtIndex(29));  // @
    press(*k->keyButtonAtIndex(24));  // b, shift still on
    EXPECT_EQ(rec.codes, (std::vector<int>{15, 65, 64, 66}));
    EXPECT_TRUE(k->shiftHighlighted());
    // The shift key shows its lit picture, the plain one while held.
    EXPECT_NE(shiftKey->imageForState(ui::ControlStateNormal), plain);
    EXPECT_EQ(shiftKey->imageForState(ui::ControlStateHighlighted), plain);

    // Over to the digits and back: shift is off again and the letters come out small.
    press(*k->keyButtonAtIndex(28));
    EXPECT_TRUE(k->isNumbericSignKeyboard());
    EXPECT_FALSE(k->shiftHighlighted());
    press(*k->keyButtonAtIndex(0));  // 1
    press(*k->keyButtonAtIndex(9));  // back to letters
    press(*k->keyButtonAtIndex(10));
    EXPECT_EQ(rec.codes, (std::vector<int>{15, 65, 64, 66, 16, 49, 16, 97}));
    EXPECT_EQ(k->keyButtonAtIndex(28)->currentTitle(), "123");
    k->setDelegate(nullptr);
}

TEST_F(Keyboards, LettersToDigitsToLettersLeavesNoKeyWithTheOtherLayoutsImages) {
    auto k = keyboardInWindow();
    k->setIsNumbericSignKeyboard(true);
    // The digits show no pop-up, and the letter keys they do not use are out of the view.
    for (int i = 0; i < 12; ++i) {
        auto* key = dynamic_cast<KeyboardButton*>(k->keyButtonAtIndex(i));
        EXPECT_TRUE(!key || !key->showExtraSelectedImage()) << i;
    }
    for (std::size_t p = 11; p < k->marrayKeyBtns().size(); ++p) EXPECT_EQ(k->marrayKeyBtns()[p]->superview(), nullptr) << p;
    EXPECT_NE(k->keyButtonAtIndex(11)->imageForState(ui::ControlStateNormal), nullptr);  // delete, on a letter's button

    k->setIsNumbericSignKeyboard(false);
    EXPECT_EQ(k->marrayKeyBtns().size(), 35u);
    for (int i = 0; i < KeyboardASCIINumericSign::kLettersKeys; ++i) {
        if (i == 19 || i == 27 || i == 28) continue;
        auto* key = dynamic_cast<KeyboardButton*>(k->keyButtonAtIndex(i));
        ASSERT_NE(key, nullptr) << i;
        EXPECT_EQ(key->superview(), k.get()) << i;
        EXPECT_EQ(key->imageForState(ui::ControlStateNormal), nullptr) << i;
        EXPECT_EQ(key->imageForState(ui::ControlStateHighlighted), nullptr) << i;
        EXPECT_TRUE(key->showExtraSelectedImage()) << i;
        EXPECT_EQ(key->currentTitle().size(), 1u) << i;
        EXPECT_TRUE(std::isupper(key->currentTitle()[0]) || !std::isalpha(key->currentTitle()[0])) << i;
    }
}

TEST_F(Keyboards, AHeldLetterShowsItsPopUpInFrontOfItsNeighboursAndADigitShowsNone) {
    auto k = keyboardInWindow();
    auto* a = dynamic_cast<KeyboardButton*>(k->keyButtonAtIndex(10));
    auto t = down(centreOf(*a));
    EXPECT_EQ(k->subviews().back().get(), a);
    EXPECT_TRUE(a->imgvSelected().isHighlighted());
    EXPECT_EQ(a->lblTitle().text(), "A");
    EXPECT_LT(a->imgvSelected().frame().y(), 0);  // above the key
    up(t);
    EXPECT_FALSE(a->imgvSelected().isHighlighted());

    k->setIsNumbericSignKeyboard(true);
    auto* one = dynamic_cast<KeyboardButton*>(k->keyButtonAtIndex(0));
    auto t2 = down(centreOf(*one));
    EXPECT_FALSE(one->imgvSelected().isHighlighted());
    up(t2);
}

TEST_F(Keyboards, ClicksSoundOnlyWhileTheSoundSettingIsOn) {
    auto k = keyboardInWindow();
    KeyRecorder rec;
    k->setDelegate(&rec);
    dev::SystemSound::clearLog();
    press(*k->keyButtonAtIndex(0));
    Configuration::setObject(false, "KeySoundOpen");
    press(*k->keyButtonAtIndex(1));
    EXPECT_TRUE(dev::SystemSound::played().empty());
    Configuration::setObject(true, "KeySoundOpen");
    press(*k->keyButtonAtIndex(2));
    EXPECT_EQ(dev::SystemSound::played(), std::vector<std::uint32_t>{1104});
    EXPECT_EQ(rec.codes.size(), 3u);  // the delegate hears every key either way
    k->setDelegate(nullptr);
}

TEST_F(Keyboards, TheLeftAndRightTitlesChangeNothingTheMiddleTitlesTheSwitch) {
    auto k = keyboardInWindow();
    k->setLeftBtnTitle("Cancel");
    k->setRightBtnTitle("OK");
    k->setMiddleBtnTitle("123");
    EXPECT_EQ(k->mdictSpecialKeybtns().size(), 1u);
    EXPECT_EQ(k->keyButtonAtIndex(28)->currentTitle(), "123");
}

TEST_F(Keyboards, TheNumericPadReportsEachKeysTagLess100) {
    auto pad = CommonData::sharedCommonData().getNumericKeyBoard();
    EXPECT_EQ(pad->frame(), ui::Rect(0, 264, 320, 216));
    window->addSubview(pad);
    struct Pad : NumericKeyBoardDelegate {
        std::vector<int> keys;
        void clickedNumericKey(int key, NumericKeyBoard&) override { keys.push_back(key); }
    } rec;
    pad->setDelegate(&rec);
    for (int tag : {101, 105, 109, 100, 110, 112}) press(*pad->viewWithTag(tag));
    EXPECT_EQ(rec.keys, (std::vector<int>{1, 5, 9, 0, 10, 12}));
    pad->setLeftBtnTitle("Back");
    EXPECT_EQ(dynamic_cast<ui::Button*>(pad->viewWithTag(110))->currentTitle(), "Back");
    pad->setDelegate(nullptr);
}

// A password owner as the screens are: it types what the keys report into its field.
struct Owner : CustomKeyboardDelegate {
    std::shared_ptr<PwdTextField> field = PwdTextField::pwdTextFieldFromInterface();
    std::vector<int> codes;
    void clickedKey(signed char key, CustomKeyboard&) override {
        codes.push_back(key);
        if (key == KeyCode::kDelete) field->removeText();
        else if (key >= 32 && key <= 126) field->insertInputText(std::string(1, char(key)));
    }
};

TEST_F(Keyboards, TheDriverTypesByPressingKeysAndFailsOnACharacterWithoutOne) {
    auto k = CommonData::sharedCommonData().getASCIINumericSignKeyboard();
    k->setIsNumbericSignKeyboard(true);
    Owner owner;
    k->setDelegate(&owner);
    window->addSubview(owner.field);
    owner.field->setInputView(k);
    ASSERT_TRUE(owner.field->becomeInputFirstResponder());

    ui::Driver d;
    d.settleTime = 0;
    ASSERT_TRUE(d.type("Ab1@")) << d.lastError();
    EXPECT_EQ(owner.field->text(), "Ab1@");
    // From the digits: switch, shift, a; shift off, b; switch, 1; switch, @.
    EXPECT_EQ(owner.codes, (std::vector<int>{16, 15, 65, 15, 98, 16, 49, 16, 64}));
    ASSERT_TRUE(d.type("\b")) << d.lastError();
    EXPECT_EQ(owner.field->text(), "Ab1");

    for (const char* missing : {" ", "\n", "é"}) {
        EXPECT_FALSE(d.type(missing)) << missing;
        EXPECT_NE(d.lastError().find("the keyboard has no key for"), std::string::npos) << d.lastError();
    }
    EXPECT_EQ(owner.field->text(), "Ab1");
    k->setDelegate(nullptr);
}

}  // namespace

namespace {

// The app's keyboard shows in the keyboard's window at the bottom of the screen. A held key shows
// its pop-up above the keyboard, over the screen; the pop-ups of the keys at the keyboard's edges
// stay within the screen.
TEST_F(Keyboards, PopUpsShowWholeAboveTheKeyboardAndWithinTheScreen) {
    auto keyboard = CommonData::sharedCommonData().getASCIINumericSignKeyboard();
    ui::Keyboard::shared().inputBecameFirstResponder(*window, ui::KeyboardType::Default, keyboard);
    ASSERT_NE(keyboard->window(), nullptr);
    const ui::Rect board = keyboard->window()->frame();
    for (int index : {0, 4, 9, 10, 18}) {  // Q, T, P, A, L
        auto* key = dynamic_cast<KeyboardButton*>(keyboard->keyButtonAtIndex(index));
        ASSERT_NE(key, nullptr);
        const ui::Rect k = key->convertRectToView(key->bounds(), nullptr).offsetBy(board.x(), board.y());
        auto t = down({k.midX(), k.midY()});
        ASSERT_TRUE(key->imgvSelected().isHighlighted()) << index;
        const ui::Rect popUp = key->imgvSelected().convertRectToView(key->imgvSelected().bounds(), nullptr).offsetBy(board.x(), board.y());
        EXPECT_LT(popUp.y(), board.y()) << index;  // it reaches above the keyboard
        EXPECT_GE(popUp.x(), 0) << index;
        EXPECT_LE(popUp.maxX(), 320) << index;
        EXPECT_LT(popUp.x(), k.midX()) << index;  // still over its key
        EXPECT_GT(popUp.maxX(), k.midX()) << index;
        up(t);
    }
    ui::Keyboard::shared().inputResignedFirstResponder();
}

}  // namespace
