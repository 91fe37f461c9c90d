// The older photo-safe password screen: its keystroke rule, the five-minute lock after five wrong
// passwords (kept across a restart, never longer when the clock went back), and a right password.
#include "AppShell/BackupPayload.h"
#include "Foundation/DateFormatter.h"
#include "MediaScreenTest.h"
#include "UI/Label.h"
#include "ZadiviDav/Controllers/PrivacyViewController.h"
#include "ZadiviDav/Controllers/VaultModules.h"
#include "ZadiviDav/Views/Base/LabelTextField.h"

namespace {

// Drives a PrivacyViewController on a vault that has a password but is closed. The fixture puts
// recorders in place of the albums module and two application hooks, so a test learns from albums,
// inside and autoLockAfter whether the way in was opened. Wrong passwords go in through enter(),
// advance() moves the clock past the ends of the lock, and the lock is judged both by the screen
// and by the date the vault stores, because a restart leaves just the stored part.
constexpr const char* kPassword = "2468";

class PrivacyScreen : public MediaScreenTest {
protected:
    void SetUp() override {
        MediaScreenTest::SetUp();
        ASSERT_TRUE(vault().createAudio(kPassword, 2));
        vault().setDefaultAudioName(std::nullopt);  // the vault is closed until the password is given
        // The module keeps the controller it hands out, so a null albums proves that the password
        // screen has not opened the album list.
        VaultModules::shared().photoAlbums = [this] {
            albums = std::make_shared<BasicViewController>();
            return albums;
        };
        BasicViewController::appHooks().setHasEnterPictureSafe = [this](bool in) { inside = in; };
        BasicViewController::appHooks().performAutoLockApp = [this](double s) { autoLockAfter = s; };
    }
    // The module and both hooks hold this fixture's address, so they are dropped before it is
    // destroyed.
    void TearDown() override {
        VaultModules::reset();
        BasicViewController::appHooks() = {};
        MediaScreenTest::TearDown();
    }
    std::shared_ptr<PrivacyViewController> open() {
        auto screen = std::make_shared<PrivacyViewController>();
        push(screen);
        return screen;
    }
    // The text is set straight into the field, past the keystroke rule, and then submitted as the
    // return key would.
    void enter(PrivacyViewController& screen, const std::string& password) {
        screen.passwordField().setText(password);
        screen.textFieldShouldReturnManual();
    }
    // The app starts again on the same files.
    void relaunch() {
        // Setting the root to the path it already has keeps the files. The old screen leaves the
        // stack, so a test must call open() again.
        fnd::Sandbox::setRoot(fnd::Sandbox::root());
        nav->popToRootViewControllerAnimated(false);
    }

    std::shared_ptr<BasicViewController> albums;
    bool inside = false;
    // A negative start value tells a hook that was not called from one called with 0.
    double autoLockAfter = -1;
};

TEST_F(PrivacyScreen, OnlyDigitsUpToTwelveAndNothingWhileLocked) {
    auto screen = open();
    const std::string eleven(11, '1'), twelve(12, '1');
    const struct {
        std::string current, typed;
        bool accepted;
    } cases[] = {
        {"", "7", true}, {"", "a", false}, {"12", "3x", false}, {"", "一", false},
        {eleven, "2", true}, {twelve, "2", false}, {twelve, "", true},
    };
    // The range lies at the end of the current text with length 0, so each case is an insertion:
    // 11 digits and one more make 12 and pass, 12 and one more are refused.
    for (const auto& c : cases) {
        screen->passwordField().setText(c.current);
        EXPECT_EQ(screen->textFieldShouldChangeCharactersInRange(screen->passwordField(), {c.current.size(), 0}, c.typed), c.accepted)
            << c.current << " + " << c.typed;
    }
    for (int i = 0; i < 5; ++i) enter(*screen, "1111");
    // The empty replacement that passed with twelve digits is refused too once the screen is
    // locked.
    EXPECT_EQ(screen->textFieldShouldChangeCharactersInRange(screen->passwordField(), {0, 0}, ""), false);
}

TEST_F(PrivacyScreen, TheFifthWrongPasswordLocksForFiveMinutesAcrossARestart) {
    auto screen = open();
    for (int i = 0; i < 4; ++i) enter(*screen, "1111");
    EXPECT_FALSE(screen->isLocked());
    EXPECT_EQ(vault().getPasswordErrTimes(), 4);
    EXPECT_EQ(screen->lblTitle().text(), text("Error password! Pls try again"));
    enter(*screen, "1111");
    EXPECT_TRUE(screen->isLocked());
    EXPECT_TRUE(driver.expect(text("Error more times, Pls Try later 5 mins")));
    ASSERT_TRUE(driver.pressAlertButton(text("OK")));
    driver.type(kPassword);  // refused while locked: the field stays empty, no way in
    EXPECT_EQ(screen->passwordField().text(), "");
    screen->textFieldShouldReturnManual();
    EXPECT_FALSE(albums);

    advance(120);
    relaunch();
    screen = open();
    EXPECT_TRUE(screen->isLocked());
    ASSERT_TRUE(vault().getLockInputDate());
    // About 180 seconds should be left. Reckoning from the stored date lets the next two steps
    // land one second before the end and one second after it, whatever time the presses took.
    const double left = 300 - fnd::Clock::now().since(*vault().getLockInputDate());
    EXPECT_GT(left, 170);
    advance(left - 1);
    EXPECT_TRUE(screen->isLocked());
    advance(2);
    EXPECT_FALSE(screen->isLocked());
    EXPECT_EQ(screen->lblTitle().text(), text("输入照片保险箱密码"));

    // A right password before the fifth wrong one resets the count and opens the albums.
    vault().setAutoLockTime(90);
    enter(*screen, "1111");
    enter(*screen, kPassword);
    EXPECT_EQ(vault().getPasswordErrTimes(), 0);
    EXPECT_FALSE(vault().getLockInputDate());
    ASSERT_TRUE(albums);
    EXPECT_EQ(nav->topViewController(), albums.get());
    EXPECT_TRUE(inside);
    EXPECT_EQ(autoLockAfter, 90);
}

TEST_F(PrivacyScreen, ALockThatBeganInTheFutureLastsFiveMinutesFromNow) {
    fnd::DateFormatter f;
    f.setDateFormat("yyyy-MM-dd HH:mm:ss");
    const std::string future = f.stringFromDate(fnd::Clock::now().adding(3600));  // the clock was set back an hour
    // The setter takes the enciphered text of the date, while the getter gives back a date, so the
    // test enciphers the text itself.
    vault().setLockInputDate(*encryptBackupPayload(fnd::Data(future.begin(), future.end())));
    auto screen = open();
    EXPECT_TRUE(screen->isLocked());
    ASSERT_TRUE(vault().getLockInputDate());
    EXPECT_NEAR(vault().getLockInputDate()->since(fnd::Clock::now()), 0, 1);  // rewritten to now
    // 299 and 2 make 301 seconds, just past the five minutes. Counted from the future date the
    // lock would have lasted 3900.
    advance(299);
    EXPECT_TRUE(screen->isLocked());
    advance(2);
    EXPECT_FALSE(screen->isLocked());
}

}  // namespace
