// The vault's way in: the login and its 24-hour lockout, registration and the re-enciphering of a
// changed password, the security question and the reset, the entry container's choice of layer and
// its leaving, and the home list's figures and question prompt.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "UI/AlertView.h"
#include "UI/Driver.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/PopupView.h"
#include "UI/TableView.h"
#include "VaultUITest.h"
#include "ZadiviDav/Controllers/HomeViewController.h"
#include "ZadiviDav/Controllers/SBLoginViewController.h"
#include "ZadiviDav/Controllers/SBRegisterViewController.h"
#include "ZadiviDav/Controllers/SBResetPasswordController.h"
#include "ZadiviDav/Controllers/SBSafeQuestionController.h"
#include "ZadiviDav/Controllers/SBStartViewController.h"
#include "ZadiviDav/Controllers/VaultLockout.h"
#include "ZadiviDav/Controllers/VaultModules.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Data/String+SafeBox.h"
#include "ZadiviDav/Views/Base/BaseListView.h"
#include "ZadiviDav/Views/Base/HomeListCell.h"
#include "ZadiviDav/Views/Base/PwdTextField.h"
#include "ZadiviDav/Views/Base/TextFieldWarning.h"
#include "ZadiviDav/Views/Entry/SBLoginView.h"
#include "ZadiviDav/Views/Entry/SBRegisterView.h"
#include "ZadiviDav/Views/Entry/SBResetPasswordView.h"
#include "ZadiviDav/Views/Entry/SBSafeQuestionView.h"
#include "support/Texts.h"

namespace {

// Takes the vault's entry screens through their handlers inside a real navigation controller, over
// a data provider working on files in a temporary sandbox. A test usually makes a vault, which is
// left closed, pushes one screen, fills its fields and calls the button's handler, then looks at
// three things: the top controller, the warning or alert shown, and what the provider has stored.
// Whether the file key is held matters throughout, since storing a question or changing a password
// needs it, and checking the right password loads it. Lock periods and delayed prompts are reached
// by advance().
constexpr std::uint16_t kUser = 2;
const char* const kEntryPassword = "123456";

// Gives n copies of s joined together, and an empty string when n is 0 or less.
std::string repeated(const std::string& s, int n) {
    std::string out;
    while (n-- > 0) out += s;
    return out;
}

class VaultEntry : public VaultUITest {
protected:
    void SetUp() override {
        VaultUITest::SetUp();
        // A plain controller lies at the bottom of the stack, so a vault screen pushed on it makes
        // two, and a count of 1 later shows that the vault was left.
        nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        ui::setRootViewController(*window, nav);
    }
    // Read faults, popups and modules are shared by the process. They are cleared while the
    // fixture still stands, and a read fault left behind would make the next test's files fail.
    void TearDown() override {
        fnd::clearReadFault();
        ui::PopupView::dismissAllSilently();
        VaultModules::reset();
        nav.reset();
        VaultUITest::TearDown();
    }
    static SafeBoxDataProvider& vault() { return SafeBoxDataProvider::sharedSafeBoxDataProvider(); }
    // A vault with a password and a question, closed again.
    static void makeVault(bool withQuestion = true) {
        // A failed ASSERT returns from this helper alone, and the test that called it goes on.
        ASSERT_TRUE(vault().createAudio(kEntryPassword, kUser));
        if (withQuestion) {
            ASSERT_TRUE(vault().setAudioFileName("colour?", "blue", kUser));
        }
        // The closing comes last, because the question can be stored only while the key that
        // createAudio loaded is still held.
        vault().setDefaultAudioName(std::nullopt);
    }
    // Keeps the order of the shown popups, so the newest alert is the last. The pointers are
    // borrowed and must not be used after the popups are dismissed.
    static std::vector<ui::AlertView*> alerts() {
        std::vector<ui::AlertView*> out;
        for (auto& p : ui::PopupView::shownPopups())
            if (auto* a = dynamic_cast<ui::AlertView*>(p.get())) out.push_back(a);
        return out;
    }
    // Without an alert the text is empty, so a comparison simply fails where a null alert would
    // crash.
    static std::string newestMessage() {
        auto shown = alerts();
        return shown.empty() ? std::string() : shown.back()->message();
    }
    template <class VC>
    std::shared_ptr<VC> push(std::shared_ptr<VC> vc) {
        nav->pushViewController(vc, false);
        // Half a second lets the work a screen puts off until after its appearance run before the
        // test goes on.
        advance(0.5);
        return vc;
    }
    // The field shows a warning in its placeholder label, so the text is read there.
    static std::string fieldWarning(SBPasswordInputView& door) { return door.txtfPwd()->lblPlaceHolder().text(); }

    std::shared_ptr<ui::NavigationController> nav;
};

// ---- Login and lockout ----

TEST_F(VaultEntry, TheLastThreeTriesAreAnnouncedAndTheTenthLocksForADay) {
    makeVault();
    // Setting a maximum is what turns the lockout on. A new vault has it off and does not count
    // wrong passwords.
    vault().updateMaxWrongLoginPasswordTimes(10);
    auto login = push(std::make_shared<SBLoginViewController>());
    struct Try {
        int number;
        const char* alertHas;  // nullptr: no new alert
    } tries[] = {
        {6, nullptr},
        {7, "你还有 3 次"},
        {8, "你还有 2 次"},
        {9, "最后一次机会"},
        {10, "密码已输错10次"},
    };
    int done = 0;
    for (const Try& t : tries) {
        // The table names just the tries worth checking, and this loop makes up the ones between:
        // six for the first row, then one for each row after it.
        while (done < t.number) {
            // Dismissed before each try, so an alert found afterwards belongs to the latest one.
            ui::PopupView::dismissAllSilently();
            login->loginView().setTxtFValue("wrong!");
            EXPECT_FALSE(login->audioFormatCheck());
            ++done;
        }
        if (t.alertHas) EXPECT_NE(newestMessage().find(t.alertHas), std::string::npos) << t.number << ": " << newestMessage();
        else EXPECT_TRUE(alerts().empty()) << t.number;
    }
    EXPECT_EQ(vault().getWrongLoginPasswordTimes(), 10);
    EXPECT_FALSE(login->view()->isUserInteractionEnabled());
    EXPECT_FALSE(login->needUnlockKeyboard());

    // Coming back within the day: still locked, with the time left.
    ui::PopupView::dismissAllSilently();
    // One hour of the 24 is gone, 82800 seconds remain, and the alert words them as 23 hours and 0
    // minutes.
    advance(3600);
    login->checkLockKeyboardWithAlertFlag(true);
    EXPECT_NE(newestMessage().find("请在 23 小时 0 分钟后"), std::string::npos) << newestMessage();

    // A day and a second after the lock: open again, the count back to 0.
    ui::PopupView::dismissAllSilently();
    // Together with the hour above this makes 86401 seconds. Nothing is called on the screen in
    // between, so it has to open itself when the day is over.
    advance(86401 - 3600);
    EXPECT_TRUE(login->view()->isUserInteractionEnabled());
    EXPECT_EQ(vault().getWrongLoginPasswordTimes(), 0);
    EXPECT_TRUE(login->needUnlockKeyboard());
}

TEST_F(VaultEntry, WithTheLockoutOffAWrongPasswordOnlySaysSo) {
    makeVault();
    auto login = push(std::make_shared<SBLoginViewController>());
    // Twelve tries go past the ten that would lock a vault with the lockout on.
    for (int i = 0; i < 12; ++i) {
        login->loginView().setTxtFValue("wrong!");
        login->audioFormatCheck();
    }
    EXPECT_EQ(fieldWarning(login->loginView()), "密码错误");
    EXPECT_EQ(vault().getWrongLoginPasswordTimes(), 0);
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(login->view()->isUserInteractionEnabled());

    login->loginView().setTxtFValue(kEntryPassword);
    EXPECT_TRUE(login->audioFormatCheck());
    // A right password leaves the key loaded, which shows as a default audio name that has a
    // value.
    EXPECT_TRUE(vault().defaultAudioName().has_value());
}

TEST_F(VaultEntry, TheLockAlertTellsTheTimeLeft) {
    const std::string lead = "24小时内无法访问受保护的数据，请在 ";
    struct Case {
        double remaining;
        std::string text;
    } cases[] = {
        {59, lead + "1 分钟后再试"},
        {90, lead + "1 分钟后再试"},
        {3599, lead + "59 分钟后再试"},
        {3600, lead + "1 小时 0 分钟后再试"},
        {3 * 3600 + 20 * 60 + 30, lead + "3 小时 20 分钟后再试"},
    };
    // Minutes are rounded down but are at least 1: 59 seconds and 90 seconds both give 1 minute,
    // 3599 give 59. From 3600 on the hours are named as well, and 12030 seconds become 3 hours 20
    // minutes with the last 30 seconds dropped.
    for (const Case& c : cases) EXPECT_EQ(VaultLockout::remainingText(c.remaining), c.text) << c.remaining;
}

// Locked, then the clock set back five days: the lock counts from now while the clock stays back,
// and once it is put right the lock runs on from its real start.
TEST_F(VaultEntry, ALockMomentAheadOfTheClockCountsFromNowAndStaysStored) {
    makeVault();
    vault().updateMaxWrongLoginPasswordTimes(10);
    // The lock is made straight from the stored count and the stored moment, without a login
    // screen.
    vault().updateWrongLoginPasswordTimes(10);
    const fnd::Date lockedAt = fnd::Clock::now();
    vault().setLockKeyboardTimeWithDate(lockedAt);
    fnd::Clock::setWallTime(lockedAt.adding(-5 * 86400));
    VaultLockout lock = VaultLockout::current(vault());
    EXPECT_TRUE(lock.isLocked());
    // Plain subtraction would give six days, 518400 seconds, so the remainder is held to one full
    // day.
    EXPECT_DOUBLE_EQ(lock.remaining(), 86400);
    // Unlike the photo password screen, reading this lock must not write the present moment over
    // the stored one.
    EXPECT_NEAR(vault().getLockKeyboardTime().since(lockedAt), 0, 1e-5);
    fnd::Clock::setWallTime(lockedAt.adding(41));
    lock = VaultLockout::current(vault());
    EXPECT_TRUE(lock.isLocked());
    // 41 seconds after the real start 86359 are left. Had the set-back moment been stored, five
    // days would seem to have passed and the lock would be over.
    EXPECT_NEAR(lock.remaining(), 86400 - 41, 1e-3);
}

// ---- Registration ----

TEST_F(VaultEntry, ThePasswordStepsWarnInTheirOrder) {
    makeVault();
    ASSERT_TRUE(vault().canPlayAudio(kEntryPassword, kUser));  // the key is held, as after the old-password check
    struct Case {
        // Step 0 takes the password and step 1 its repetition, compared with first. Five
        // characters are refused, six and twelve accepted. At step 1 the comparison comes before
        // the length check: abcde after abcdef is reported as different, though it is too short as
        // well. Type 2 refuses the password in use, type 1 lets it pass.
        int step, type;
        const char* first;  // strPwd at step 1
        const char* typed;
        const char* warning;  // "" when the step goes on
    } cases[] = {
        {0, 0, "", "12345", "密码无效，请重新输入。"},
        {0, 0, "", "abcdef", ""},
        {0, 0, "", "abcdefghijkl", ""},
        {0, 0, "", "", "密码不能为空"},
        {1, 0, "abcdef", "abcde", "两次输入的密码不一致"},
        {1, 0, "abcde", "abcde", "密码无效，请重新输入。"},
        {0, 2, "", kEntryPassword, "新密码与原密码相同。"},
        {0, 1, "", kEntryPassword, ""},
    };
    for (const Case& c : cases) {
        auto reg = std::make_shared<SBRegisterViewController>();
        reg->setStep(c.step);
        reg->setRegisterType(c.type);
        reg->setStrPwd(c.first);
        push(reg);
        reg->registerView().setTxtFValue(c.typed);
        reg->audioDonePlay();
        advance(1);
        // Going on is seen by another controller on top. A refused step leaves this one there with
        // its warning.
        const bool wentOn = nav->topViewController() != reg.get();
        EXPECT_EQ(wentOn, std::string(c.warning).empty()) << c.step << "/" << c.type << " " << c.typed;
        if (!wentOn) {
            EXPECT_EQ(fieldWarning(reg->registerView()), c.warning) << c.typed;
        }
        // Back to the root, so the next case's screen is judged on a fresh stack.
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(VaultEntry, TheFieldStopsAtTwelveAndADoublePressActsOnce) {
    auto reg = push(std::make_shared<SBRegisterViewController>());
    // Fourteen letters go through the key handler one by one, and the last two are dropped.
    for (char c : std::string("abcdefghijklmn")) reg->clickedKey(c, *CommonData::sharedCommonData().getASCIINumericSignKeyboard());
    EXPECT_EQ(reg->registerView().getPassword(), "abcdefghijkl");
    reg->audioDonePlay();
    // The second press comes before any time has passed, while the next step is still on its way.
    // If it acted too, the stack would hold four controllers.
    reg->audioDonePlay();
    advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 3u);  // the root, step 0, one step 1
}

TEST_F(VaultEntry, AChangedPasswordIsReEncipheredAndAFailedOneKeepsTheOld) {
    makeVault();
    // The count is stored under the key held at the time: it is set and read in one key state.
    auto confirm = [&](bool keyHeld) {
        if (keyHeld) EXPECT_TRUE(vault().canPlayAudio(kEntryPassword, kUser));
        else vault().setDefaultAudioName(std::nullopt);
        vault().updateWrongLoginPasswordTimes(4);
        auto reg = std::make_shared<SBRegisterViewController>();
        // Starts at the repetition, with the first entry already filled in, so the old-password
        // and first-entry steps are skipped.
        reg->setStep(1);
        reg->setRegisterType(SBRegisterViewController::kChangePassword);
        reg->setStrPwd("654321");
        push(reg);
        reg->registerView().setTxtFValue("654321");
        reg->audioDonePlay();
        advance(1);
        return reg;
    };
    // Without the file key nothing can be re-enciphered: the screen stays and says so.
    auto failed = confirm(false);
    EXPECT_EQ(nav->topViewController(), failed.get());
    EXPECT_EQ(fieldWarning(failed->registerView()), "保存修改出错");
    // Read before the password checks below: a right password loads the key, and the count was
    // stored without one. A failed change must not set it back to 0.
    EXPECT_EQ(vault().getWrongLoginPasswordTimes(), 4);
    EXPECT_TRUE(vault().canPlayAudio(kEntryPassword, kUser));
    // The new password must not open the vault after a failure. A change that stopped halfway
    // could otherwise leave two valid passwords or none.
    EXPECT_FALSE(vault().canPlayAudio("654321", kUser));

    nav->popToRootViewControllerAnimated(false);
    auto changed = confirm(true);
    EXPECT_NE(nav->topViewController(), changed.get());
    // A change that succeeds clears the wrong tries: the 4 set before it becomes 0.
    EXPECT_EQ(vault().getWrongLoginPasswordTimes(), 0);
    EXPECT_TRUE(vault().canPlayAudio("654321", kUser));
    EXPECT_FALSE(vault().canPlayAudio(kEntryPassword, kUser));
}

// ---- Security question ----

class QuestionScreen : public VaultEntry {
protected:
    std::shared_ptr<SBSafeQuestionController> open(int type, const std::string& pwd = {}) {
        auto q = std::make_shared<SBSafeQuestionController>();
        q->setSafeQuestionType(type);
        q->setStrPwd(pwd);
        return push(q);
    }
    // Setting the text from code does not run the length check, so the change handler is called by
    // hand as typing would do.
    static void edit(SBSafeQuestionController& q, TextFieldWarning& field, const std::string& text) {
        field.setText(text);
        q.txtFieldDidChange(field);
    }
};

TEST_F(QuestionScreen, OverlongTextsAreCutWithTheirMessage) {
    auto q = open(SBSafeQuestionController::kChange);
    SBSafeQuestionView& v = q->questionView();
    struct Case {
        // Each limit is tried at its last accepted length and one above it: 20 and 21 for the
        // question, 50 and 51 for the answer. An empty message means that the text is kept whole
        // and no indicator shows.
        TextFieldWarning* field;
        std::string typed, kept, message;
    } cases[] = {
        {&v.txtfQuestion(), std::string(20, 'q'), std::string(20, 'q'), ""},
        {&v.txtfQuestion(), std::string(21, 'q'), std::string(20, 'q'), "问题不能超过20个字"},
        {&v.txtfAnswer(), std::string(50, 'a'), std::string(50, 'a'), ""},
        {&v.txtfAnswer(), std::string(51, 'a'), std::string(50, 'a'), "答案不能超过50个字"},
        // Counted in UTF-16 units: twenty-one CJK characters are one too many.
        {&v.txtfQuestion(), repeated("问", 21), repeated("问", 20), "问题不能超过20个字"},
    };
    for (Case& c : cases) {
        // The indicator of the case before may still be showing, so it is hidden and both fields
        // are emptied before the new text is typed.
        q->hideIndicatorView();
        edit(*q, v.txtfAnswer(), "");
        edit(*q, v.txtfQuestion(), "");
        edit(*q, *c.field, c.typed);
        EXPECT_EQ(c.field->text(), c.kept);
        EXPECT_EQ(!q->indicatorView().isHidden(), !c.message.empty()) << c.typed;
        if (!c.message.empty()) {
            EXPECT_EQ(q->indicatorView().lblIndicator()->text(), c.message);
        }
    }
    // The last case has just raised its message, which must go away by itself within 2.1 seconds.
    advance(2.1);
    EXPECT_TRUE(q->indicatorView().isHidden());
}

TEST_F(QuestionScreen, BothEmptyWarnsOfTheQuestionOnly) {
    makeVault();
    auto q = open(SBSafeQuestionController::kChange);
    SBSafeQuestionView& v = q->questionView();
    // The question is emptied by hand, while the answer stays as the screen opened it.
    v.txtfQuestion().setText("");
    q->btnSetSafeQuestionClick();
    EXPECT_TRUE(v.txtfQuestion().isWarning());
    EXPECT_EQ(v.txtfQuestion().placeholder(), "问题不能为空");
    // The check stops at the first empty field, so the answer gets no warning until the question
    // is filled in. The button must stay enabled for the next try.
    EXPECT_FALSE(v.txtfAnswer().isWarning());
    EXPECT_TRUE(v.btnSafeQuestion().isEnabled());
}

TEST_F(QuestionScreen, TheFormSitsByTheKeyboardHeight) {
    auto q = open(SBSafeQuestionController::kChange);
    SBSafeQuestionView& v = q->questionView();
    struct Case {
        double height, questionY, gap;
    } cases[] = {{216, 64, 13}, {252, 54, 6}, {180, 54, 6}};
    // Of these three heights just 216 gets the wider spacing. A lower keyboard of 180 is laid out
    // as tightly as the 252 one, so the choice does not follow from the height being small.
    for (const Case& c : cases) {
        v.keyFrameChange(ui::Rect(0, 0, 320, c.height));
        // The fields move in an animation, so their frames are read after it has had time to
        // finish.
        advance(0.2);
        EXPECT_EQ(v.txtfQuestion().frame().y(), c.questionY) << c.height;
        // The answer overlaps the question by one point, which lets the two borders fall on the
        // same line.
        EXPECT_EQ(v.txtfAnswer().frame().y(), v.txtfQuestion().frame().maxY() - 1);
        EXPECT_EQ(v.lblIndicator().frame().y(), v.txtfAnswer().frame().maxY() + c.gap);
        EXPECT_EQ(v.btnSafeQuestion().frame().y(), v.lblIndicator().frame().maxY() + c.gap);
    }
}

TEST_F(QuestionScreen, ARegistrationWhosePasswordIsRefusedStaysAndStoresNothing) {
    makeVault(false);  // a credential is already there: a second one is refused
    auto q = open(SBSafeQuestionController::kRegistration, "654321");
    SBSafeQuestionView& v = q->questionView();
    v.txtfQuestion().setText("pet?");
    v.txtfAnswer().setText("rex");
    // The password has to be accepted before the question is stored. A refusal therefore leaves no
    // question behind and the existing password still opens the vault.
    q->btnSetSafeQuestionClick();
    advance(0.5);
    EXPECT_EQ(nav->topViewController(), q.get());
    EXPECT_FALSE(q->indicatorView().isHidden());
    EXPECT_EQ(q->indicatorView().lblIndicator()->text(), "保存修改出错");
    EXPECT_TRUE(v.btnSafeQuestion().isEnabled());
    // A question that was not stored may come back as no value or as an empty text, and both are
    // accepted here.
    EXPECT_FALSE(vault().getAudioFormatWithFile(kUser).has_value() && !vault().getAudioFormatWithFile(kUser)->empty());
    EXPECT_TRUE(vault().canPlayAudio(kEntryPassword, kUser));
}

TEST_F(QuestionScreen, ARegistrationStoresPasswordAndQuestionThenConfirms) {
    auto q = open(SBSafeQuestionController::kRegistration, "654321");
    // Just the answer is typed, and the question keeps the text the screen opened with.
    q->questionView().txtfAnswer().setText("blue");
    q->btnSetSafeQuestionClick();
    advance(0.5);
    EXPECT_EQ(nav->topViewController()->className(), "SBRegisterDoneViewController");
    EXPECT_TRUE(vault().canPlayAudio("654321", kUser));
    EXPECT_TRUE(vault().checkAudioFormatWithFile("blue", kUser));
}

TEST_F(QuestionScreen, AQuestionTheStoreRefusesIsNotReportedAsSet) {
    makeVault(false);  // closed: without the file key no question can be stored
    auto q = open(SBSafeQuestionController::kSetMissing);
    q->questionView().txtfAnswer().setText("rex");
    q->btnSetSafeQuestionClick();
    advance(0.5);
    EXPECT_EQ(nav->topViewController(), q.get());
    EXPECT_EQ(q->indicatorView().lblIndicator()->text(), "保存修改出错");

    ASSERT_TRUE(vault().canPlayAudio(kEntryPassword, kUser));
    // The same screen is pressed again with its text unchanged. The failure must therefore leave
    // the form filled and the button working, so that the save succeeds once the key is there.
    q->btnSetSafeQuestionClick();
    advance(0.5);
    EXPECT_NE(nav->topViewController(), q.get());
    EXPECT_TRUE(vault().checkAudioFormatWithFile("rex", kUser));
}

// ---- Reset ----

TEST_F(VaultEntry, WrongAnswersCountTowardsTheLockWhenTheLockoutIsOn) {
    makeVault();
    vault().updateMaxWrongLoginPasswordTimes(10);
    auto reset = push(std::make_shared<SBResetPasswordController>());
    // Each wrong answer adds one to a counter kept apart from the login's own, and the tenth locks
    // this screen and the login together.
    for (int i = 1; i <= 10; ++i) {
        reset->resetView().txtfAnswer().setText("green");
        reset->btnResetPwdClick();
        EXPECT_EQ(vault().getPasswordErrTimes(), i);
    }
    ASSERT_NE(reset->alertViewLock(), nullptr);
    EXPECT_TRUE(reset->alertViewLock()->isVisible());
    EXPECT_FALSE(reset->view()->isUserInteractionEnabled());
    EXPECT_TRUE(VaultLockout::current(vault()).isLocked());  // the login is locked as well

    ui::PopupView::dismissAllSilently();
    // One second past the day the screen opens itself and the count is back to 0, again without a
    // call from the test.
    advance(86401);
    EXPECT_TRUE(reset->view()->isUserInteractionEnabled());
    EXPECT_EQ(vault().getPasswordErrTimes(), 0);
    reset->resetView().txtfAnswer().setText("blue");
    // The right answer leads to a registration screen of the reset kind. It needs the key held,
    // because a changed password is stored by enciphering that key again.
    reset->btnResetPwdClick();
    advance(0.5);
    auto* next = dynamic_cast<SBRegisterViewController*>(nav->topViewController());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->registerType(), SBRegisterViewController::kResetPassword);
    EXPECT_TRUE(vault().defaultAudioName().has_value());  // the answer loaded the key
}

TEST_F(VaultEntry, WithTheLockoutOffWrongAnswersAreNotCounted) {
    makeVault();
    auto reset = push(std::make_shared<SBResetPasswordController>());
    for (int i = 0; i < 12; ++i) {
        reset->resetView().txtfAnswer().setText("green");
        reset->btnResetPwdClick();
    }
    // Without a maximum the wrong answers leave the count at 0 and the screen usable, so the
    // warning in the field is the one sign of them.
    EXPECT_EQ(vault().getPasswordErrTimes(), 0);
    EXPECT_EQ(reset->resetView().txtfAnswer().placeholder(), "答案错误");
    EXPECT_TRUE(reset->view()->isUserInteractionEnabled());
}

// ---- Entry container ----

// A credential file that the disk fails to read is no damaged one: the alert says it cannot be
// read now, and the next entry, the disk well again, asks for the password it holds.
TEST_F(VaultEntry, TheContainerOffersRegistrationOnlyWithoutAnyCredentialFile) {
    // The three outcomes exclude each other, and each case checks that the other two are absent.
    enum Layer { kRegister, kLogin, kError };
    auto credential = [] { return fnd::path::join(coreDataFolderPath(), "AppDataInfos.db"); };
    const char* const damaged = "隐私空间的数据已损坏";
    const char* const unreadable = "隐私空间的数据暂时无法读取，数据保持原样，请稍后再试";
    struct Case {
        const char* name;
        std::function<void()> prepare;
        Layer layer;
        const char* message = nullptr;  // the error's
        // No value means no fault, false makes the first read fail, and true makes the reads go on
        // failing until the fault is cleared.
        std::optional<bool> failingReads;  // the file's reads fail: every one, or only the first
    } cases[] = {
        {"no credential", [] {}, kRegister},
        {"a password", [] { makeVault(); }, kLogin},
        {"an unreadable credential file",
         [] {
             // No vault was made under this new root, so the folder has to be created before the
             // file can be put in it.
             fnd::FileManager::createDirectory(coreDataFolderPath());
             std::ofstream(fnd::path::join(coreDataFolderPath(), "AppDataInfos.db")) << "not a credential store";
         },
         kError, damaged},
        {"a credential file that cannot be looked up (a symbolic-link loop)",
         [] {
             fnd::FileManager::createDirectory(coreDataFolderPath());
             const std::string file = fnd::path::join(coreDataFolderPath(), "AppDataInfos.db");
             // A link to itself makes each lookup fail, though the name is there. Taking that for
             // a missing file would offer registration over an existing credential.
             ASSERT_EQ(::symlink(file.c_str(), file.c_str()), 0);
         },
         kError, damaged},
        {"a password whose file fails its first read", [] { makeVault(); }, kError, unreadable, false},
        {"a password whose file fails every read", [] { makeVault(); }, kError, unreadable, true},
    };
    for (const Case& c : cases) {
        // Each case gets its own root, so no credential file is carried over from the case before.
        fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("vault-entry"));
        c.prepare();
        // The bytes are read before the fault is set. Otherwise this read would use up the fault
        // meant for the entry's first one.
        const auto before = fnd::FileManager::readFile(credential());
        if (c.failingReads) {
            ASSERT_TRUE(fnd::setReadFault(credential(), *c.failingReads));
        }
        auto start = push(std::make_shared<SBStartViewController>());
        EXPECT_EQ(start->navRegister() != nullptr, c.layer == kRegister) << c.name;
        EXPECT_EQ(start->navLogin() != nullptr, c.layer == kLogin) << c.name;
        EXPECT_EQ(start->alertCredentialError() != nullptr, c.layer == kError) << c.name;
        if (c.layer == kError) {
            EXPECT_EQ(newestMessage(), c.message) << c.name;
            if (c.failingReads) {
                ui::Driver driver;
                EXPECT_TRUE(driver.checkScreen()) << c.name << ": " << driver.lastError();
            }
            // Its button leaves the vault; the file stays as it was.
            ASSERT_TRUE(ui::PopupView::pressButtonTitled("确定"));
            advance(0.5);
            EXPECT_EQ(nav->viewControllers().size(), 1u);
            // The fault is lifted first, so the comparison reads what the file really holds.
            fnd::clearReadFault();
            EXPECT_EQ(fnd::FileManager::readFile(credential()), before) << c.name;
        }
        if (c.failingReads) {
            // The failed read must not be remembered: a second entry on the same file shows the
            // login and no error.
            auto again = push(std::make_shared<SBStartViewController>());
            EXPECT_NE(again->navLogin(), nullptr) << c.name;
            EXPECT_EQ(again->alertCredentialError(), nullptr) << c.name;
        } else if (c.layer == kError) {
            // A file that really is damaged is still reported so after the entry was left, and
            // nothing has replaced it.
            EXPECT_EQ(vault().credentialStateWithFormat(kUser), SafeBoxDataProvider::CredentialState::Damaged) << c.name;
        }
        ui::PopupView::dismissAllSilently();
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(VaultEntry, AStoreThatDoesNotOpenStillAsksForThePasswordItHolds) {
    makeVault();
    // The store's file is taken by a folder: the store cannot open, the credential file still reads.
    fnd::Sandbox::setRoot(fnd::Sandbox::root());  // the app starts again on these files
    fnd::FileManager::removeItem(fnd::path::join(coreDataFolderPath(), "SafeBox.sqlite"));
    // A folder under the store's name makes opening fail whatever the password. The credentials
    // lie in a file of their own and still read.
    fnd::FileManager::createDirectory(fnd::path::join(coreDataFolderPath(), "SafeBox.sqlite"));
    ASSERT_EQ(vault().persistentStoreCoordinator(), nullptr);
    auto start = push(std::make_shared<SBStartViewController>());
    EXPECT_EQ(start->navRegister(), nullptr);
    // The login layer is shown along with the data alert, since the choice of layer depends on the
    // credentials and not on the store.
    EXPECT_NE(start->navLogin(), nullptr);
    ASSERT_NE(start->alertDataError(), nullptr);
    EXPECT_TRUE(start->alertDataError()->isVisible());
    // Its button moves the store aside and starts a fresh one; the password still opens.
    ASSERT_TRUE(ui::PopupView::pressButtonTitled("确定"));
    EXPECT_NE(vault().persistentStoreCoordinator(), nullptr);
    // The reset replaces the store but not the credential file, so the old password opens the
    // fresh store.
    EXPECT_TRUE(vault().canPlayAudio(kEntryPassword, kUser));
}

// An intact store that cannot be written (its write bits taken, its bytes as they were) is said to
// be so by the entry and by the vault's home list, never called damaged: the entry's button leaves
// the vault, a reset asked for all the same sets nothing aside, and a login removes none of the
// vault's files.
TEST_F(VaultEntry, AStoreThatCannotBeWrittenIsToldSoAndLeftAsItIs) {
    makeVault();
    ASSERT_TRUE(vault().canPlayAudio(kEntryPassword, kUser));
    // The note is there to be counted at the end, as proof that the store kept its records.
    ASSERT_EQ(vault().addNoteWithString("milk", 0, "shopping"), 0);
    fnd::Sandbox::setRoot(fnd::Sandbox::root());  // the app starts again on these files
    const std::string store = fnd::path::join(coreDataFolderPath(), "SafeBox.sqlite");
    const std::string orphan = fnd::path::join(imageFolderPath(), "UNNAMED");
    // A picture file without a record in the store. The login must leave it alone while the store
    // cannot be written.
    ASSERT_TRUE(fnd::FileManager::writeFile(orphan, std::string_view("not a picture")));
    // The note and the orphan are written before this, and the store's bytes are read after it, so
    // a later difference can come just from the screens under test.
    ASSERT_EQ(::chmod(store.c_str(), 0400), 0);
    const auto bytes = fnd::FileManager::readFile(store);
    const std::string cannotBeWritten = "隐私空间的数据无法写入，数据保持原样";

    auto start = push(std::make_shared<SBStartViewController>());
    // The damage alert's button would start a fresh store, so an intact one must get the other
    // alert, whose button just leaves the vault.
    EXPECT_EQ(start->alertDataError(), nullptr);
    ASSERT_NE(start->alertReadOnlyStore(), nullptr);
    EXPECT_TRUE(start->alertReadOnlyStore()->isVisible());
    EXPECT_EQ(newestMessage(), cannotBeWritten);
    ASSERT_TRUE(ui::PopupView::pressButtonTitled("确定"));
    advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // 2 is the answer of a reset that was refused; one that was carried out gives 0.
    EXPECT_EQ(vault().resetAllData(), 2);

    // The home list fills on an open vault, so the password is given again before it is pushed.
    ASSERT_TRUE(vault().canPlayAudio(kEntryPassword, kUser));
    auto home = std::make_shared<HomeViewController>();
    home->setNavParent(nav.get());
    push(home);
    ASSERT_NE(home->alertReadOnlyStore(), nullptr);
    EXPECT_EQ(home->alertDamagedStore(), nullptr);
    EXPECT_EQ(newestMessage(), cannotBeWritten);
    ui::PopupView::dismissAllSilently();

    // Compared inside EXPECT_TRUE, which keeps the store's bytes out of a failure message.
    EXPECT_TRUE(fnd::FileManager::readFile(store) == bytes);
    // SafeBox1.sqlite is the name a store set aside would have.
    EXPECT_FALSE(fnd::FileManager::fileExists(fnd::path::join(coreDataFolderPath(), "SafeBox1.sqlite")));
    EXPECT_TRUE(fnd::FileManager::fileExists(orphan)) << "a login on a store it cannot write removed a file";
    ::chmod(store.c_str(), 0600);
    // With the write bits back the app starts again on the same files, and the one note must still
    // be found.
    fnd::Sandbox::setRoot(fnd::Sandbox::root());
    EXPECT_EQ(vault().getTotalNotes(), 1u);
}

// Stands on top of the entry container and answers its question on leaving. True means that a save
// still needs the key, so the container must not forget it.
struct SavingScreen : BasicViewController {
    bool saving = false;
    bool saveAndForgetFileKeyOnExit() override { return saving; }
};

TEST_F(VaultEntry, LeavingTheVaultForgetsTheKeyUnlessTheTopScreenIsStillSavingWithIt) {
    makeVault();
    for (bool saving : {false, true}) {
        // The key is loaded anew in each pass, because the first pass ends with it forgotten.
        ASSERT_TRUE(vault().canPlayAudio(kEntryPassword, kUser));
        auto start = push(std::make_shared<SBStartViewController>());
        auto editor = std::make_shared<SavingScreen>();
        editor->saving = saving;
        push(editor);
        // The notification is matched by its exact text, so the spelling must stay the same as the
        // container's.
        fnd::NotificationCenter::defaultCenter().post("NoitficationExitPhotoSafe");
        advance(0.5);
        EXPECT_EQ(vault().defaultAudioName().has_value(), saving);
        // The stack is left in both cases; a running save keeps the key but not the screens.
        EXPECT_EQ(nav->viewControllers().size(), 1u);
    }
}

TEST_F(VaultEntry, TwoSaveErrorsShowOneAlert) {
    // The pushed container listens for the save error, so it has to be on the stack although the
    // test does not use it again.
    auto start = push(std::make_shared<SBStartViewController>());
    fnd::NotificationCenter::defaultCenter().post("SaveChangesError");
    fnd::NotificationCenter::defaultCenter().post("SaveChangesError");
    // The second error arrives while the first alert still stands, and it adds none.
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_EQ(newestMessage(), "保存修改出错");
}

// A store that fails to save on another thread (a password change, an import): the alert is made
// on the main thread, once the main loop runs.
TEST_F(VaultEntry, ASaveErrorFromAnotherThreadIsShownFromTheMainThread) {
    auto start = push(std::make_shared<SBStartViewController>());
    std::thread([] { fnd::NotificationCenter::defaultCenter().post("SaveChangesError"); }).join();
    // The other thread has been joined, so the notification is already delivered. That no alert
    // exists yet shows that its making was handed over and not done on the posting thread.
    EXPECT_EQ(alerts().size(), 0u);
    // Runs the work waiting on the main loop without moving the clock.
    advance(0);
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_EQ(newestMessage(), tr("Save change Error"));
}

// ---- Home list ----

TEST_F(VaultEntry, StatisticsTextsByCountAndSize) {
    struct Case {
        std::uint32_t count;
        std::uint64_t size;
        int type;
        std::optional<std::string> text;
    } cases[] = {
        {0, 0, 0, "加密隐私照片"},
        {0, 0, 1, "保护隐私视频"},
        {0, 0, 2, "保存私密录音"},
        {0, 0, 3, "记录私密笔记"},
        {0, 0, 4, "保护帐号密码"},
        {0, 0, 5, std::nullopt},
        {3, 1536, 0, "3 张照片，共 1.50KB"},
        {1, 1023, 1, "1 个视频，共 1023.00B"},
        {2, 1024, 2, "2 个文件，共 1.00KB"},
        {4, 3 * 1048576ULL / 2, 3, "4 个文件，共 1.50MB"},
        {1, 5ULL << 30, 1, "1 个视频，共 5.00GB"},
        {7, 999999, 4, "7 个帐号"},
    };
    // With a count of 0 the text describes the kind of file, and the unknown type 5 gives none.
    // Sizes are divided by 1024 until they fit the unit and shown with two decimals: 1536 is
    // 1.50KB, 1023 stays in bytes, 1572864 is 1.50MB. For type 4 the size is left out of the text.
    for (const Case& c : cases)
        EXPECT_EQ(HomeViewController::getStatisticsInfoWithFileNumber(c.count, c.size, c.type), c.text) << c.count << "/" << c.type;
}

TEST_F(VaultEntry, TheHomeListFillsOnAnOpenVaultAndAsksForAMissingQuestion) {
    makeVault(false);
    auto home = std::make_shared<HomeViewController>();
    home->setNavParent(nav.get());
    push(home);
    EXPECT_TRUE(home->items().empty());  // closed: no rows

    ASSERT_TRUE(vault().canPlayAudio(kEntryPassword, kUser));
    // The screen is already on the stack, so its appearance is called by hand to fill the list now
    // that the key is held.
    home->viewWillAppear(false);
    ui::TableView& table = home->listView().tableView();
    table.layoutIfNeeded();
    ASSERT_EQ(home->items().size(), 5u);
    // Row 2 of section 0 is the recordings row. With nothing recorded its figures line holds the
    // text for a count of 0.
    auto cell = std::dynamic_pointer_cast<HomeListCell>(home->cellForRowAtIndexPath(table, {0, 2}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->lblTitle().text(), "录音");
    EXPECT_EQ(cell->lblStatisticsInfo().text(), "保存私密录音");

    advance(1.9);
    EXPECT_TRUE(alerts().empty());
    // The prompt is due two seconds after the appearance: none at 1.9, shown at 2.1.
    advance(0.2);
    ASSERT_EQ(newestMessage(), "请设置密保问题");
    EXPECT_FALSE(vault().canShowUninstallAlert());
    ASSERT_TRUE(ui::PopupView::pressButtonTitled("立即设置"));
    advance(0.5);
    auto* q = dynamic_cast<SBSafeQuestionController*>(nav->topViewController());
    ASSERT_NE(q, nullptr);
    // The prompt's button must open the question screen in the mode for a missing question, which
    // stores one for an existing password.
    EXPECT_EQ(q->safeQuestionType(), SBSafeQuestionController::kSetMissing);
}

// Pictures the login's take-back left for want of room are told on the home list with how many
// wait, once an entry, and alone: the prompts wait for the home list's next appearance.
TEST_F(VaultEntry, FilesLeftWaitingForRoomAreToldOnceAndAlone) {
    makeVault(false);
    ASSERT_TRUE(vault().canPlayAudio(kEntryPassword, kUser));
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        int code = -1;
        auto row = vault().addPic(ui::Image::imageNamed("pic_bg.png"), ui::Image::imageNamed("pic_bg.png"), 0, 1, &code);
        ASSERT_TRUE(row) << code;
        names.push_back(row->valueForKey("fileName").asString());
    }
    ASSERT_EQ(vault().resetAllData(), 0);  // the records lost, the files kept
    // Pictures 0 and 2 lose their thumbnails, while picture 1 keeps both of its files. That is why
    // two files wait for room and not three.
    for (int i : {0, 2}) ASSERT_TRUE(fnd::FileManager::removeItem(fnd::path::join(imageThumbFolderPath(), names[std::size_t(i)])));
    // One byte under the reserve counts as no room. The probe has to be set before the password is
    // given, because the login does the taking back.
    setFreeSpaceProbe([]() -> std::optional<std::uint64_t> { return kSafeBoxSpaceReserve - 1; });
    fnd::Sandbox::setRoot(fnd::Sandbox::root());  // the app starts again on these files
    ASSERT_TRUE(vault().canPlayAudio(kEntryPassword, kUser));
    ASSERT_EQ(vault().filesWaitingForRoom(), 2u);

    auto home = std::make_shared<HomeViewController>();
    home->setNavParent(nav.get());
    push(home);
    ASSERT_NE(home->alertWaitingForRoom(), nullptr);
    EXPECT_EQ(newestMessage(), "2 个文件等待存储空间，清理出空间后再次进入隐私空间即可找回");
    ui::Driver driver;
    EXPECT_TRUE(driver.checkScreen()) << driver.lastError();
    EXPECT_TRUE(driver.shot(fnd::Sandbox::tmp() + "/waiting-for-room.png"));
    // Three seconds go past the two-second delay of the question prompt, which must hold back
    // while this alert stands.
    advance(3);
    EXPECT_EQ(alerts().size(), 1u) << "a second alert over the first";
    ASSERT_TRUE(ui::PopupView::pressButtonTitled("确定"));
    advance(0.5);
    // The next appearance brings the prompt for the missing question, and the count of waiting
    // files is not told a second time.
    home->viewWillAppear(false);
    advance(3);
    EXPECT_EQ(newestMessage(), "请设置密保问题") << "the prompt did not come at the next appearance, or the count came again";
    // The probe is shared by the process and this fixture's own TearDown does not touch it, so the
    // test puts it back.
    setFreeSpaceProbe({});
}

TEST_F(VaultEntry, HomeRowsOpenWhatTheModulesOfferAndNothingElse) {
    makeVault();
    ASSERT_TRUE(vault().canPlayAudio(kEntryPassword, kUser));
    auto keeper = std::make_shared<ui::ViewController>();
    VaultModules::shared().passwordKeeper = [keeper] { return keeper; };
    auto home = std::make_shared<HomeViewController>();
    home->setNavParent(nav.get());
    push(home);
    ui::TableView& table = home->listView().tableView();
    // No module is registered for the albums, so the row must do nothing and leave the home list
    // on top.
    home->didSelectRowAtIndexPath(table, {0, 0});  // no albums in this build
    advance(0.5);
    EXPECT_EQ(nav->topViewController(), home.get());
    // Row 4 asks the passwordKeeper module, and the controller it returns is the one pushed.
    home->didSelectRowAtIndexPath(table, {0, 4});
    advance(0.5);
    EXPECT_EQ(nav->topViewController(), keeper.get());
}

}  // namespace
