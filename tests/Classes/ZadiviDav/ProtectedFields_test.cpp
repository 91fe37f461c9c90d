// The protected fields: the password field's two texts and its mask, its caret, placeholder and
// warning; the edit menus a long press brings up on each kind of field.
#include "UI/Driver.h"
#include "UI/Label.h"
#include "UI/MenuController.h"
#include "UI/Pasteboard.h"
#include "VaultUITest.h"
#include "ZadiviDav/Views/Base/LabelTextField.h"
#include "ZadiviDav/Views/Base/PwdTextField.h"
#include "ZadiviDav/Views/Base/TextFieldWarning.h"
#include "ZadiviDav/Views/Base/TextViewNoMenu.h"

namespace {

const std::string M = PwdTextField::kMask;

class ProtectedFields : public VaultUITest {
protected:
    void SetUp() override {
        VaultUITest::SetUp();
        field = PwdTextField::pwdTextFieldFromInterface();
        field->setFrame(ui::Rect(20, 64, 280, 44));
        field->setShowMenu(false);
        field->showPlaceHolder("Password");
        window->addSubview(field);
    }
    const std::string& shown() const { return field->txtInput().text(); }
    ui::TextRange caret() const { return field->txtInput().selectedRange(); }

    std::shared_ptr<PwdTextField> field;
};

TEST_F(ProtectedFields, EachTypedLetterShowsForATenthOfASecondThenTheScreenKeepsOnlyCircles) {
    for (const char* letter : {"a", "b", "c"}) {
        field->insertInputText(letter);
        EXPECT_EQ(shown().back(), letter[0]);  // the newest shows, the older ones are circles
        advance(0.15);
    }
    EXPECT_EQ(shown(), M + M + M);
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(field->lblPlaceHolder().text(), "");
}

// Every character older than a tenth of a second is masked, however it came in: several at once,
// or one typed ahead of a character still waiting for its mask (each insertion masking only the
// one place it was given left characters readable).
TEST_F(ProtectedFields, EveryCharacterIsMaskedOnTimeWhereverItWasInserted) {
    field->insertInputText("abc");
    advance(0.1);
    EXPECT_EQ(shown(), M + M + M);

    field->clearAllText();
    field->insertInputText("x");
    advance(0.05);
    field->txtInput().setSelectedRange({0, 0});
    field->insertInputText("y");
    EXPECT_EQ(caret(), (ui::TextRange{1, 0}));
    advance(0.05);
    EXPECT_EQ(shown(), "y" + M);  // x is due, y not yet
    EXPECT_EQ(caret(), (ui::TextRange{1, 0}));  // masking leaves the caret where it was
    advance(0.05);
    EXPECT_EQ(shown(), M + M);
    EXPECT_EQ(field->text(), "yx");
}

TEST_F(ProtectedFields, DeletingAtTheCaretAndReplacingASelection) {
    field->insertInputText("abc");
    advance(0.2);
    field->txtInput().setSelectedRange({1, 0});
    field->removeText();
    EXPECT_EQ(field->text(), "bc");
    EXPECT_EQ(shown(), M + M);
    EXPECT_EQ(caret(), (ui::TextRange{0, 0}));
    field->removeText();  // at the start: nothing to delete
    EXPECT_EQ(field->text(), "bc");

    field->txtInput().setSelectedRange({0, 2});
    field->insertInputText("z");
    EXPECT_EQ(field->text(), "z");
    EXPECT_EQ(shown(), "z");
    EXPECT_EQ(caret(), (ui::TextRange{1, 0}));
    advance(0.1);
    EXPECT_EQ(shown(), M);
}

TEST_F(ProtectedFields, ThePlaceholderReturnsAfterTheLastDeleteButNotAfterClearWarning) {
    field->insertInputText("a");
    EXPECT_EQ(field->lblPlaceHolder().text(), "");
    field->removeText();
    EXPECT_EQ(field->lblPlaceHolder().text(), "Password");

    field->insertInputText("ab");
    field->setWarning("Wrong password", ui::Color::rgb255(227, 134, 43));
    EXPECT_TRUE(field->isWarning());
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(field->lblPlaceHolder().text(), "Wrong password");
    EXPECT_EQ(field->layer().borderColor(), ui::Color::rgb255(227, 134, 43));
    advance(0.2);  // the masks of the cleared characters find nothing
    EXPECT_EQ(shown(), "");

    field->clearWarning();
    EXPECT_FALSE(field->isWarning());
    EXPECT_EQ(field->lblPlaceHolder().text(), "");
    EXPECT_EQ(field->layer().borderColor(), ui::Color::rgb255(148, 161, 174));
}

TEST_F(ProtectedFields, SettingTheTextStoresItWithoutChangingWhatShowsAndNotFoundIsIgnored) {
    field->insertInputText("ab");
    field->setText("secret");
    EXPECT_EQ(field->text(), "secret");
    EXPECT_EQ(shown(), "ab");
    field->insertStringInRange({PwdTextField::kNotFound, 0}, "x");
    field->insertStringInRange({0, 0}, "");
    EXPECT_EQ(shown(), "ab");
}

// Menus by long press, through the driver as a person would press.
class EditMenus : public ProtectedFields {
protected:
    std::vector<std::string> menuAfterLongPress(ui::View& v) {
        ui::Driver d;
        d.settleTime = 0;
        EXPECT_TRUE(d.longPress(centreOf(v))) << d.lastError();
        return ui::MenuController::sharedMenuController().menuItemTitles();
    }
};

TEST_F(EditMenus, ThePasswordFieldWithItsMenuOffShowsNoneAndTakesNoPaste) {
    ui::Pasteboard::generalPasteboard().setString("copied");
    field->becomeInputFirstResponder();
    field->insertInputText("ab");
    EXPECT_TRUE(menuAfterLongPress(field->txtInput()).empty());
    EXPECT_FALSE(field->txtInput().paste("copied"));
    EXPECT_EQ(field->text(), "ab");

    // With the menu on it is the platform's text view again.
    field->setShowMenu(true);
    EXPECT_FALSE(menuAfterLongPress(field->txtInput()).empty());
}

TEST_F(EditMenus, RestrictedFieldsOfferCopySelectAndSelectAllAndPasteOnlyWhereAllowed) {
    ui::Pasteboard::generalPasteboard().setString("copied");
    auto labelled = std::make_shared<LabelTextField>(ui::Rect(20, 120, 280, 38));
    auto warning = std::make_shared<TextFieldWarning>(ui::Rect(20, 170, 280, 38));
    labelled->setText("user");
    window->addSubview(labelled);
    window->addSubview(warning);

    labelled->setCanPaste(false);
    EXPECT_EQ(menuAfterLongPress(*labelled), (std::vector<std::string>{"Copy", "Select", "Select All"}));
    labelled->setCanPaste(true);
    EXPECT_EQ(menuAfterLongPress(*labelled), (std::vector<std::string>{"Copy", "Paste", "Select", "Select All"}));
    labelled->setShowMenu(false);
    EXPECT_TRUE(menuAfterLongPress(*labelled).empty());

    // An empty field offers only Paste; the menu's Paste puts the copied text in.
    EXPECT_EQ(menuAfterLongPress(*warning), std::vector<std::string>{"Paste"});
    EXPECT_TRUE(ui::MenuController::sharedMenuController().performItem("Paste"));
    EXPECT_EQ(warning->text(), "copied");
    EXPECT_FALSE(ui::MenuController::sharedMenuController().isMenuVisible());
}

TEST_F(EditMenus, AWarningEmptiesTheFieldAndShowsInItsPlaceholder) {
    auto warning = std::make_shared<TextFieldWarning>(ui::Rect(20, 170, 280, 38));
    warning->setText("my answer");
    warning->setWarning("Please input the answer");
    EXPECT_TRUE(warning->isWarning());
    EXPECT_EQ(warning->text(), "");
    EXPECT_EQ(warning->placeholder(), "Please input the answer");
    EXPECT_EQ(warning->layer().borderColor(), ui::Color::rgb255(227, 134, 43));
    warning->setBorderColor(false);
    EXPECT_EQ(warning->layer().borderColor(), ui::Color::rgb255(194, 199, 200));
}

}  // namespace
