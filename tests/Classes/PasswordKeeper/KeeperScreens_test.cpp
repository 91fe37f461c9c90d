// The keeper's screens driven as a person would: the first visit's two entries and confirmation,
// the login with its lockout, a change of the master password interrupted by the background, the
// list's reminders and badges, the entry form's strength bar, length limit and confirmations, the
// settings, and what the screens do when the store fails them.
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/NotificationCenter.h"
#include "KeeperScreensFixture.h"
#include "PasswordKeeper/Controllers/PCRegisterViewController.h"
#include "PasswordKeeper/Controllers/PasswordListViewController.h"
#include "PasswordKeeper/Controllers/SettingViewController.h"
#include "PasswordKeeper/Controllers/ShowListViewController.h"
#include "PasswordKeeper/Views/PCLoginView.h"
#include "PasswordKeeper/Views/PCRegisterView.h"
#include "PasswordKeeper/Views/PasswordListView.h"
#include "PasswordKeeper/Views/SectionHeaderCell.h"
#include "PasswordKeeper/Views/SettingView.h"
#include "PasswordKeeper/Views/ShowListView.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "UI/Application.h"
#include "UI/Label.h"
#include "UI/Screen.h"
#include "UI/ScreenCheck.h"
#include "UI/Switch.h"
#include "UI/TableView.h"
#include "ZadiviDav/Controllers/BasicViewController.h"
#include "ZadiviDav/Controllers/SBStartViewController.h"
#include "ZadiviDav/Views/Base/LabelBtnTextField.h"
#include "ZadiviDav/Views/Base/LabelTextField.h"
#include "ZadiviDav/Views/Base/PwdTextField.h"
#include "tools/keeper/KeeperStoreGen.h"
#include "support/Texts.h"

using namespace keepertest;

namespace {

constexpr double kHour = 3600, kDay = 86400;
const std::string kSomeNotUpdated = "部分账户未能更新为新密码，下次进入时将再次尝试。";

template <class T>
T* top(ui::NavigationController& n) {
    return dynamic_cast<T*>(n.topViewController());
}

bool loadingShown(BasicViewController& screen) {
    ui::View* layer = screen.view()->viewWithTag(BasicViewController::kLoadingLayerTag);
    return layer && !layer->isHidden();
}

class KeeperScreensIn : public KeeperScreens {
protected:
    // Logged in at the list, its guide and first reminder out of the way.
    PasswordListViewController& enterList(const std::string& master = "master1") {
        keeper().updateappPressListGuideButtonStatus(true);
        keeper().updateappPressDetailButtonStatus(true);
        openKeeper();
        login(master);
        dismissAlerts();
        return start->pwdListVc();
    }
    // An entry form pushed straight onto the home stack, the password in memory.
    PasswordDetailViewController& openForm(const store::ObjectID& id = {}, int row = -1) {
        keeper().updateappPressDetailButtonStatus(true);
        form = std::make_shared<PasswordDetailViewController>();
        form->setObjectID(id);
        form->setSelectedRow(row);
        nav->pushViewController(form, true);
        driver.wait(1);
        return *form;
    }
    void fill(PasswordDetailViewController& f, const std::string& name, const std::string& password) {
        f.pwdDetailView().lblTextDetailTitle().setText(name);
        f.pwdDetailView().lblTextPwd().setText(password);
        f.userInformationChanged();
    }
    std::shared_ptr<PasswordDetailViewController> form;
};

}  // namespace

// ---- first visit ----

TEST_F(KeeperScreensIn, FirstVisitTakesTheNewPasswordTwiceAndConfirmsOnce) {
    Configuration::setObject(fnd::Value(true), "KeyJoinUserExperience");
    openKeeper();
    EXPECT_TRUE(driver.expect(tr("Please create a login password (6-12)")));
    ASSERT_TRUE(driver.type("abc12"));
    ASSERT_TRUE(driver.tap(tr("Next step")));
    EXPECT_TRUE(driver.expect(tr("Your password is too short, minimum length of the password is 6, up to 12.")));

    ASSERT_TRUE(driver.type("abcdefghijklm"));  // 13 keys
    auto* first = top<PCRegisterViewController>(*start->navRegister());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->registerv().getPassword(), "abcdefghijkl");
    ASSERT_TRUE(driver.tap(tr("Next step")));
    driver.wait(1);
    EXPECT_TRUE(driver.expect(tr("Please enter the password again to confirm")));

    ASSERT_TRUE(driver.type("abcdefghijkx"));
    ASSERT_TRUE(driver.tap(tr("Confirm")));
    EXPECT_TRUE(driver.expect(tr("Your password is not same as the first input")));
    EXPECT_FALSE(DataManager::existAppPassword());
    ASSERT_TRUE(driver.type("abcdefghijkl"));
    ASSERT_TRUE(driver.tap(tr("Confirm")));
    driver.wait(1);
    ASSERT_TRUE(driver.expect(tr("I remember it")));
    EXPECT_TRUE(DataManager::existAppPassword());

    const int slot = FeatureCount::slotOf(10006);
    ASSERT_GE(slot, 0);
    const int before = FeatureCount::sharedFetureCount().counts()[std::size_t(slot)];
    driver.settleTime = 0;
    ASSERT_TRUE(driver.tap(tr("I remember it")));
    ASSERT_TRUE(driver.tap(tr("I remember it")));
    driver.settleTime = 0.5;
    driver.wait(2);
    EXPECT_EQ(FeatureCount::sharedFetureCount().counts()[std::size_t(slot)], before + 1);
    EXPECT_TRUE(start->hasEnteredList());
    EXPECT_EQ(start->navRegister(), nullptr);
    EXPECT_TRUE(driver.expect(tr("Add account")));
    EXPECT_EQ(alertMessage("请牢记您的密码"), "");  // the confirmation said it already
}

// A first password the store refuses is not taken as set: the confirmation stays on its door with
// the save-error alert, no password is held, and the next try, once the store takes it, goes on.
TEST_F(KeeperScreensIn, AFirstPasswordTheStoreRefusesStaysOnTheDoor) {
    openKeeper();
    ASSERT_TRUE(driver.type("abcdef"));
    ASSERT_TRUE(driver.tap(tr("Next step")));
    driver.wait(1);
    {
        WriteFault fault("ZAPPPASSWORD", 1);
        ASSERT_TRUE(driver.type("abcdef"));
        ASSERT_TRUE(driver.tap(tr("Confirm")));
        driver.wait(1);
        EXPECT_EQ(alertMessage(tr("Warning")), tr("Save change Error"));
        EXPECT_FALSE(driver.expect(tr("I remember it")));
        auto* door = top<PCRegisterViewController>(*start->navRegister());
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->step(), 1);
        EXPECT_TRUE(door->registerv().isUserInteractionEnabled());
        EXPECT_FALSE(DataManager::existAppPassword());
        EXPECT_FALSE(keeper().hasPasswordInMemory());
        EXPECT_FALSE(start->hasEnteredList());
        dismissAlerts();
    }
    auto* step1 = top<PCRegisterViewController>(*start->navRegister());
    ASSERT_NE(step1, nullptr);
    step1->clearInput();
    ASSERT_TRUE(driver.type("abcdef"));
    ASSERT_TRUE(driver.tap(tr("Confirm")));
    driver.wait(1);
    EXPECT_TRUE(driver.expect(tr("I remember it")));
    EXPECT_TRUE(DataManager::existAppPassword());
}

// An intact store that cannot be written (its write bits taken, its bytes as they were) is said to
// be so, on both phone sizes, and never called damaged: its "OK" leaves the keeper, and nothing is
// set aside, reset or changed.
TEST_F(KeeperScreensIn, AStoreThatCannotBeWrittenIsToldSoAndLeftAsItIs) {
    setMaster("master1");
    restart();  // the store closes
    const std::string path = closedStorePath();
    ASSERT_EQ(::chmod(path.c_str(), 0400), 0);
    const auto before = fnd::FileManager::readFile(path);
    int leaves = 0;
    BasicViewController::appHooks().performPopToRootViewController = [&](double) { ++leaves; };
    for (int height : {480, 568}) {
        SCOPED_TRACE(height);
        ui::Screen::mainScreen().configure({320, double(height)}, 2);
        window->setFrame(ui::Rect(0, 0, 320, height));
        openKeeper();
        EXPECT_EQ(alertMessage(tr("Error")), tr("Data of PasswordVovaro cannot be written"));
        EXPECT_TRUE(driver.checkScreen()) << driver.lastError();
        ASSERT_TRUE(driver.pressAlertButton(tr("OK")));
        driver.wait(1);
        EXPECT_EQ(alertMessage(tr("Error")), "");
        nav->popToRootViewControllerAnimated(false);
        driver.wait(1);
    }
    BasicViewController::appHooks().performPopToRootViewController = nullptr;
    ui::Screen::mainScreen().configure({320, 480}, 1);
    EXPECT_EQ(leaves, 2);
    EXPECT_TRUE(fnd::FileManager::readFile(path) == before);
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_read);
    EXPECT_FALSE(fnd::FileManager::fileExists(fnd::path::deletingLastComponent(path) + "/Vovaro1.sqlite"));
    EXPECT_EQ(keeper().resetAllData(), 2);  // a reset asked for all the same sets nothing aside
    EXPECT_FALSE(fnd::FileManager::fileExists(fnd::path::deletingLastComponent(path) + "/Vovaro1.sqlite"));
    ::chmod(path.c_str(), 0600);
}

// A store saving on another thread (the re-encryption pass) that fails: the entry's alert is made
// on the main thread, not on the saving one.
TEST_F(KeeperScreensIn, ASaveErrorFromAnotherThreadIsShownFromTheMainThread) {
    openKeeper();
    std::thread([] { fnd::NotificationCenter::defaultCenter().post("SaveChangesError"); }).join();
    EXPECT_EQ(alertMessage(tr("Warning")), "");
    driver.wait(0);
    EXPECT_EQ(alertMessage(tr("Warning")), tr("Save change Error"));
}

// ---- lockout ----

TEST_F(KeeperScreensIn, WithAntiHackOnTheLastThreeTriesWarnAndTheTenthLocksForADay) {
    setMaster("right1");
    keeper().updateMaxWrongLoginPasswordStatus(10);
    openKeeper();
    struct Try {
        int n;
        const char* title;
        const char* says;
    } tries[] = {
        {6, "", ""},
        {7, "警告", "你还有 3 次"},
        {8, "警告", "你还有 2 次"},
        {9, "警告", "最后一次机会"},
        {10, "已锁定", "密码已输错10次"},
    };
    int typed = 0;
    for (const Try& t : tries) {
        for (; typed < t.n; ++typed) {
            dismissAlerts();
            ASSERT_TRUE(driver.type("wrong1")) << t.n << ": " << driver.lastError();
            ASSERT_TRUE(driver.tap(tr("Login")));
        }
        EXPECT_EQ(keeper().getWrongLoginPasswordTimes(), t.n);
        if (*t.title) EXPECT_NE(alertMessage(t.title).find(t.says), std::string::npos) << t.n;
        else EXPECT_TRUE(ui::PopupView::shownPopups().empty()) << t.n;
    }
    ASSERT_TRUE(keeper().getLockKeyboardTime());
    EXPECT_NEAR(keeper().getLockKeyboardTime()->secondsSinceReference, fnd::Clock::now().secondsSinceReference, 1);
    EXPECT_FALSE(start->loginVc()->loginv().isUserInteractionEnabled());
}

TEST_F(KeeperScreensIn, ALockedKeeperCountsTheDayDownAndOpensWhenItEnds) {
    setMaster("right1");
    keeper().updateMaxWrongLoginPasswordStatus(10);
    struct Case {
        double sinceLock;  // negative: the lock starts later than now (the clock was set back)
        const char* says;  // empty: ready for a password
    } cases[] = {
        {23 * kHour + 30 * 60, "请在 30 分钟后"},
        {2 * kHour + 10 * 60, "请在 21 小时 50 分钟后"},
        {kDay - 20, "请在 1 分钟后"},
        {kDay + 1, ""},
        {-2 * kHour, "请在 24 小时 0 分钟后"},
    };
    for (const Case& c : cases) {
        keeper().updateWrongLoginPasswordTimes(10);
        const fnd::Date lockedAt{fnd::Clock::now().secondsSinceReference - c.sinceLock};
        keeper().setLockKeyboardTimeWithDate(lockedAt);
        PCStartViewController& s = openKeeper(false);  // checked at once, to the second
        PwdTextField* field = s.loginVc()->loginv().txtfPwd();
        if (*c.says) {
            EXPECT_NE(alertMessage("已锁定").find(c.says), std::string::npos) << c.sinceLock << ": " << alertMessage("已锁定");
            EXPECT_FALSE(field->isFirstResponder());
            EXPECT_EQ(keeper().getWrongLoginPasswordTimes(), 10);
        } else {
            EXPECT_EQ(alertMessage("已锁定"), "");
            EXPECT_TRUE(field->isFirstResponder());
            EXPECT_EQ(keeper().getWrongLoginPasswordTimes(), 0);
            EXPECT_FALSE(keeper().getLockKeyboardTime());
        }
        if (c.sinceLock < 0) {  // counted from now while it lies ahead, but kept as it was stored
            EXPECT_NEAR(keeper().getLockKeyboardTime()->since(lockedAt), 0, 1e-5);
        }
        if (c.sinceLock == kDay - 20) {
            // Left open, the keeper lets the user in by itself when the day is over.
            driver.wait(21);
            EXPECT_EQ(alertMessage("已锁定"), "");
            EXPECT_TRUE(field->isFirstResponder());
            EXPECT_EQ(keeper().getWrongLoginPasswordTimes(), 0);
        }
        dismissAlerts();
        nav->popToRootViewControllerAnimated(false);
        driver.wait(1);
    }
}

TEST_F(KeeperScreensIn, WithAntiHackOffWrongPasswordsAreNotCounted) {
    setMaster("right1");
    openKeeper();
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(driver.type("wrong1"));
        ASSERT_TRUE(driver.tap(tr("Login")));
        EXPECT_TRUE(driver.expect(tr("Wrong Password")));
    }
    EXPECT_EQ(keeper().getWrongLoginPasswordTimes(), 0);
    EXPECT_TRUE(ui::PopupView::shownPopups().empty());
    login("right1");
    EXPECT_TRUE(start->hasEnteredList());
}

// ---- a change of the master password ----

TEST_F(KeeperScreensIn, AChangeCutShortByTheBackgroundResumesAtTheNextAccountAfterLogin) {
    setMaster("master1");
    ASSERT_TRUE(keeper().isRightInputPassword("master1"));
    for (const char* t : {"Mail", "Bank", "Forum"}) ASSERT_TRUE(keeper().saveUserInformation(account(t, "name", "pw")));
    keeper().clearInputPwd();

    enterList("master1");
    ASSERT_TRUE(driver.tap(tr("Setting")));
    ASSERT_TRUE(driver.tap(tr("Change password")));
    ASSERT_TRUE(driver.expect(tr("Input original password")));
    ASSERT_TRUE(driver.type("master1"));
    ASSERT_TRUE(driver.tap(tr("Confirm")));
    driver.wait(1);
    ASSERT_TRUE(driver.expect(tr("Please enter a new password 6 up to 12")));
    ASSERT_TRUE(driver.type("master1"));
    ASSERT_TRUE(driver.tap(tr("Next step")));
    EXPECT_TRUE(driver.expect(tr("Your password is same as old one.")));
    ASSERT_TRUE(driver.type("master2"));
    ASSERT_TRUE(driver.tap(tr("Next step")));
    driver.wait(1);
    ASSERT_TRUE(driver.type("master2"));
    // The app goes to the background once the first account is done.
    keeper().setUpdateStepObserver([](int done) {
        if (done == 1) keeper().stopUpdateData();
    });
    ASSERT_TRUE(driver.tap(tr("Confirm")));
    until([] { return keeper().getAppPwdModifiedNumber() == 1; });
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    ASSERT_EQ(keeper().getAppPwdModifiedNumber(), 1);
    EXPECT_TRUE(loadingShown(*top<PCRegisterViewController>(start->navList())));
    keeper().clearInputPwd();
    fnd::NotificationCenter::defaultCenter().post("NoitficationExitPhotoSafe");
    nav->popToRootViewControllerAnimated(false);
    driver.wait(1);
    keeper().canStartUpdate();

    // The resumed pass is held after its first account until the overlay has been seen: on a quick
    // machine it could otherwise end, and take the overlay away, before the screen is looked at.
    std::vector<int> steps;
    std::promise<void> overlaySeen;
    std::shared_future<void> seen = overlaySeen.get_future().share();
    keeper().setUpdateStepObserver([&steps, seen](int done) {
        steps.push_back(done);
        if (done == 2) seen.wait_for(std::chrono::seconds(30));
    });
    openKeeper();
    login("master2");
    EXPECT_TRUE(driver.expect(tr("Please wait, update the old data with the new password...")));
    overlaySeen.set_value();
    until([] { return DataManager::getAppPasswordUpdateStatus() == 2; });
    driver.wait(1);
    keeper().setUpdateStepObserver(nullptr);
    EXPECT_EQ(steps, (std::vector<int>{2, 3}));
    EXPECT_FALSE(loadingShown(start->pwdListVc()));
    EXPECT_TRUE(driver.expect("网站"));
    auto accounts = keeper().getAllUserInformation();
    ASSERT_TRUE(accounts);
    EXPECT_EQ(accounts->size(), 3u);
    for (const auto& o : *accounts) EXPECT_EQ(field(o, "password", "master2"), "pw");
}

// A change's pass stops while the app is inactive (a call, the notification centre) and goes on,
// under its overlay again, when the app is back; then the confirmation leads back to the list.
TEST_F(KeeperScreensIn, AChangesPassPausesWhileTheAppIsInactive) {
    setMaster("master1");
    ASSERT_TRUE(keeper().isRightInputPassword("master1"));
    for (const char* t : {"Mail", "Bank", "Forum"}) ASSERT_TRUE(keeper().saveUserInformation(account(t, "name", "pw")));
    keeper().clearInputPwd();
    enterList("master1");
    ASSERT_TRUE(driver.tap(tr("Setting")));
    ASSERT_TRUE(driver.tap(tr("Change password")));
    ASSERT_TRUE(driver.type("master1"));
    ASSERT_TRUE(driver.tap(tr("Confirm")));
    driver.wait(1);
    ASSERT_TRUE(driver.type("master2"));
    ASSERT_TRUE(driver.tap(tr("Next step")));
    driver.wait(1);
    ASSERT_TRUE(driver.type("master2"));
    keeper().setUpdateStepObserver([](int done) {
        if (done == 1) keeper().stopUpdateData();  // the app resigns as the first account is done
    });
    ASSERT_TRUE(driver.tap(tr("Confirm")));
    until([] { return keeper().getAppPwdModifiedNumber() == 1; });
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    auto* step1 = top<PCRegisterViewController>(start->navList());
    ASSERT_NE(step1, nullptr);
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.post(ui::ApplicationWillResignActiveNotification);
    EXPECT_FALSE(loadingShown(*step1));
    keeper().setUpdateStepObserver(nullptr);
    keeper().canStartUpdate();  // what the app's delegate does on activation
    center.post(ui::ApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(loadingShown(*step1));
    until([] { return DataManager::getAppPasswordUpdateStatus() == 2; });
    driver.wait(1);
    EXPECT_TRUE(driver.expect(tr("I remember it")));
    ASSERT_TRUE(driver.tap(tr("I remember it")));
    driver.wait(1);
    EXPECT_EQ(start->navList().topViewController(), &start->pwdListVc());
    auto accounts = keeper().getAllUserInformation();
    ASSERT_TRUE(accounts);
    for (const auto& o : *accounts) EXPECT_EQ(field(o, "password", "master2"), "pw");
}

// Mend: a pass the store cannot finish closes its overlay with an alert, on the list and on the
// change's last step alike, and the keeper stays usable.
TEST_F(KeeperScreensIn, APassThatFailsClosesItsOverlayWithAnAlert) {
    setMaster("master1");
    ASSERT_TRUE(keeper().isRightInputPassword("master1"));
    for (const char* t : {"Mail", "Bank"}) ASSERT_TRUE(keeper().saveUserInformation(account(t, "name", "pw")));
    keeper().stopUpdateData();  // the change is saved, its pass stopped before the first account
    ASSERT_TRUE(keeper().updateAppPassword("master2"));
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    keeper().canStartUpdate();
    keeper().clearInputPwd();
    ASSERT_EQ(DataManager::getAppPasswordUpdateStatus(), 1);

    WriteFault fault("ZUSERINFO", 1);
    keeper().updateappPressListGuideButtonStatus(true);
    openKeeper();
    login("master2");  // the alerts of a pass failing at once stay up
    PasswordListViewController& list = start->pwdListVc();
    until([&] { return list.alertFailure() != nullptr; });
    driver.wait(1);
    EXPECT_EQ(alertMessage("警告"), kSomeNotUpdated);
    EXPECT_NE(popups::newest<ui::AlertView>([](const ui::AlertView& a) { return a.message() == "保存修改出错"; }),
              nullptr);  // the failed save says so too
    EXPECT_FALSE(loadingShown(list));
    EXPECT_EQ(list.pwdListv().tableViewPwdList().numberOfSections(), 6);  // no account is under master2 yet
    dismissAlerts();
    list.viewWillAppear(false);  // not retried during this visit
    driver.wait(1);
    EXPECT_FALSE(loadingShown(list));
    dismissAlerts();
    ASSERT_TRUE(driver.tap(tr("Setting")));
    EXPECT_TRUE(driver.expect(tr("Data self destruct")));

    // The change's own overlay.
    nav->popToRootViewControllerAnimated(false);
    driver.wait(1);
    ASSERT_TRUE(keeper().isRightInputPassword("master2"));
    auto step1 = std::make_shared<PCRegisterViewController>();
    step1->setStep(1);
    step1->setIsModified(true);
    step1->setStrPwd("master3");
    nav->pushViewController(step1, true);
    driver.wait(1);
    ASSERT_TRUE(driver.type("master3"));
    ASSERT_TRUE(driver.tap(tr("Confirm")));
    until([&] { return step1->alertUpdateFailed() != nullptr; });
    driver.wait(1);
    EXPECT_FALSE(loadingShown(*step1));
    EXPECT_EQ(alertMessage("警告"), kSomeNotUpdated);
    EXPECT_EQ(nav->topViewController(), home.get());
}

// A change whose old password no longer deciphers cannot finish. The keeper stays usable: the list
// shows the accounts already under the new password with their categories, the alert says that
// some accounts were not updated (a failed save is not claimed), accounts cannot be moved under the
// pass meanwhile, and the next visit tries the pass again.
TEST_F(KeeperScreensIn, APassThatCannotFinishLeavesTheAccountsItCanShow) {
    setMaster("master1");
    ASSERT_TRUE(keeper().isRightInputPassword("master1"));
    for (const char* t : {"Mail", "Bank", "Forum"}) ASSERT_TRUE(keeper().saveUserInformation(account(t, "name", "pw")));
    keeper().setUpdateStepObserver([](int done) {
        if (done == 1) keeper().stopUpdateData();
    });
    ASSERT_TRUE(keeper().updateAppPassword("master2"));
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    keeper().setUpdateStepObserver(nullptr);
    keeper().canStartUpdate();
    ASSERT_EQ(keeper().getAppPwdModifiedNumber(), 1);
    ASSERT_TRUE(keeper().updateAppPwdOldPwd(fnd::Data(16, 0x5A)));  // deciphers under no password
    const store::ObjectPtr done = keeper().getAllUserInformation()->front();
    keeper().clearInputPwd();

    keeper().updateappPressListGuideButtonStatus(true);
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        openKeeper();
        login("master2");
        PasswordListViewController& list = start->pwdListVc();
        until([&] { return list.alertFailure() != nullptr; });
        driver.wait(1);
        EXPECT_EQ(alertMessage(tr("Warning")), kSomeNotUpdated);
        EXPECT_EQ(popups::newest<ui::AlertView>([](const ui::AlertView& a) { return a.message() == "Save change Error"; }),
                  nullptr);
        dismissAlerts();
        ui::TableView& table = list.pwdListv().tableViewPwdList();
        EXPECT_EQ(table.numberOfSections(), 6);
        int shown = 0;  // the headers' counts
        for (int section = 0; section < table.numberOfSections(); ++section) {
            auto header = list.viewForHeaderInSection(table, section);
            auto* cell = dynamic_cast<SectionHeaderCell*>(header->subviews().front().get());
            ASSERT_NE(cell, nullptr);
            shown += std::stoi(cell->lblCount().text());
        }
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(DataManager::getAppPasswordUpdateStatus(), 1);
        EXPECT_FALSE(keeper().saveUserInformation(account("New", "name", "pw")));
        EXPECT_FALSE(keeper().deleteUserInformation(done->objectID()));
        nav->popToRootViewControllerAnimated(false);
        driver.wait(1);
        keeper().clearInputPwd();
    }
}

// ---- the list ----

TEST(KeeperHeader, ALongCountWidensTheBadgeLeftwardsFromItsRightEdge) {
    struct Case {
        int count;
        double x, width;
    } cases[] = {{5, 258, 25}, {100, -1, -1}, {100000, -1, -1}};
    for (const Case& c : cases) {
        SectionHeaderCell header(ui::Rect(0, 0, 320, 59));
        header.setCount(c.count);
        const ui::Rect badge = header.imgvCount().frame();
        EXPECT_EQ(badge.maxX(), SectionHeaderCell::kBadgeRight) << c.count;
        if (c.x >= 0) {
            EXPECT_EQ(badge.x(), c.x);
            EXPECT_EQ(badge.width(), c.width);
        } else {
            EXPECT_GT(badge.width(), 25) << c.count;
            EXPECT_GE(header.lblCount().frame().width(), header.lblCount().sizeThatFits({1e9, 17}).width - 0.5);
        }
    }
}

TEST_F(KeeperScreensIn, TheListRemindsOnTheFirstVisitAndAfterMoreThanAWeekAway) {
    struct Case {
        int shownBefore;
        double away;
        const char* title;
        const char* says;
    } cases[] = {
        {0, 0, "请牢记您的密码", "唯一凭证"},
        {1, 6 * kDay, "", ""},
        {1, 8 * kDay + 23 * kHour, "小贴士", "已经 8 天没有使用密码保险箱"},
    };
    setMaster("master1");
    for (const Case& c : cases) {
        keeper().updateAppPwdWarningTimes(c.shownBefore);
        keeper().setTimeOfLastPrompt(fnd::Date{fnd::Clock::now().secondsSinceReference - c.away});
        openKeeper();
        login("master1");
        if (*c.title) EXPECT_NE(alertMessage(c.title).find(c.says), std::string::npos) << c.away;
        else EXPECT_TRUE(ui::PopupView::shownPopups().empty()) << c.away;
        EXPECT_NEAR(keeper().getTimeOfLastPrompt()->secondsSinceReference, fnd::Clock::now().secondsSinceReference, 2);
        dismissAlerts();
        nav->popToRootViewControllerAnimated(false);
        driver.wait(1);
    }
}

// Mend: a delete the store refuses leaves the account in the list.
TEST_F(KeeperScreensIn, ASwipeDeleteTheStoreRefusesKeepsTheRow) {
    setMaster("master1");
    ASSERT_TRUE(keeper().isRightInputPassword("master1"));
    ASSERT_TRUE(keeper().saveUserInformation(account("Mail", "me", "pw", std::nullopt, "ico_web.png", 0)));
    keeper().clearInputPwd();
    PasswordListViewController& list = enterList();
    ASSERT_TRUE(driver.tap("网站"));
    ui::TableView& table = list.pwdListv().tableViewPwdList();
    ASSERT_EQ(table.numberOfRowsInSection(0), 1);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER no_delete BEFORE DELETE ON ZUSERINFO BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    list.commitEditingStyle(table, ui::TableViewCellEditingStyle::Delete, ui::IndexPath{0, 0});
    ASSERT_TRUE(driver.pressAlertButton(tr("OK")));
    EXPECT_EQ(table.numberOfRowsInSection(0), 1);
    ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER no_delete;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    list.commitEditingStyle(table, ui::TableViewCellEditingStyle::Delete, ui::IndexPath{0, 0});
    ASSERT_TRUE(driver.pressAlertButton(tr("OK")));
    EXPECT_EQ(table.numberOfRowsInSection(0), 0);
}

// ---- the entry form ----

TEST_F(KeeperScreensIn, TheStrengthBarFollowsThePasswordAndPastesAreCutTo48) {
    setMaster("master1");
    ASSERT_TRUE(keeper().isRightInputPassword("master1"));
    PasswordDetailView& v = openForm().pwdDetailView();
    ASSERT_TRUE(driver.tap(tr("Password")));
    std::string weakest;  // a password the scorer gives level 0
    for (const char* p : {"a", "aa", "aaa", "1", "11", "111", "aaaa", "1111", "aaaaaa"})
        if (DataManager::passwordStrengthOfPassword(p) == 0) {
            weakest = p;
            break;
        }
    ASSERT_FALSE(weakest.empty());
    const std::string back(weakest.size(), '\b');
    struct Case {
        std::string typed;
        const char* word;
    } cases[] = {{weakest, "很弱"}, {back + "\u2006", ""}, {"\u2006\u2006", ""}, {"\b\b", ""}};
    for (const Case& c : cases) {
        ASSERT_TRUE(driver.type(c.typed));
        EXPECT_EQ(v.lblPwdStrength().text(), c.word) << c.typed;
        const bool bar = v.vContent().viewWithTag(PasswordDetailView::kStrengthBarTag) &&
                         !v.vContent().viewWithTag(PasswordDetailView::kStrengthBarTag)->frame().isEmpty();
        EXPECT_EQ(bar, *c.word != 0) << c.typed;
    }
    const std::string sixty(60, 'x');
    v.lblTextPwd().setText("");
    ASSERT_TRUE(v.lblTextPwd().paste(sixty));
    EXPECT_EQ(v.lblTextPwd().text(), std::string(48, 'x'));
    ASSERT_NE(v.lengthMessage(), nullptr);
    EXPECT_FALSE(v.lengthMessage()->isHidden());
    driver.wait(1.9);
    EXPECT_FALSE(v.lengthMessage()->isHidden());
    driver.wait(0.2);
    EXPECT_TRUE(v.lengthMessage()->isHidden());
}

// The form shows the stored password and takes a pasted one, but never hands it to the pasteboard.
TEST_F(KeeperScreensIn, TheFormsPasswordCanBePastedInButNeverCopiedOut) {
    setMaster("master1");
    ASSERT_TRUE(keeper().isRightInputPassword("master1"));
    ASSERT_TRUE(keeper().saveUserInformation(account("Mail", "me", "s3cret!")));
    PasswordDetailViewController& f = openForm((*keeper().getAllUserInformation()).front()->objectID(), 0);
    LabelTextField& pwd = f.pwdDetailView().lblTextPwd();
    EXPECT_EQ(pwd.text(), "s3cret!");
    ASSERT_TRUE(driver.tap(tr("Password")));
    pwd.setSelectedRange({0, 7});
    for (const char* action : {"copy:", "cut:"}) EXPECT_FALSE(pwd.canPerformAction(action)) << action;
    EXPECT_TRUE(pwd.canPerformAction("paste:"));
}

// Erasing from the settings asks for the master password, then for a confirmation.
TEST_F(KeeperScreensIn, EraseAllAccountsAsksForThePasswordAndAConfirmation) {
    setMaster("master1");
    ASSERT_TRUE(keeper().isRightInputPassword("master1"));
    for (const char* t : {"Mail", "Bank"}) ASSERT_TRUE(keeper().saveUserInformation(account(t, "name", "pw")));
    keeper().clearInputPwd();
    PasswordListViewController& list = enterList();
    ASSERT_TRUE(driver.tap(tr("Setting")));
    ASSERT_TRUE(driver.tap(tr("Erase all account")));
    driver.wait(1);
    ASSERT_TRUE(driver.expect(tr("Please input login password")));
    ASSERT_TRUE(driver.type("wrong1"));
    ASSERT_TRUE(driver.tap(tr("Confirm")));
    EXPECT_TRUE(driver.expect(tr("Wrong Password")));
    EXPECT_EQ(keeper().getWrongLoginPasswordTimes(), 0);
    ASSERT_TRUE(driver.type("master1"));
    ASSERT_TRUE(driver.tap(tr("Confirm")));
    ASSERT_NE(alertMessage("清除全部帐号"), "");
    ASSERT_TRUE(driver.pressAlertButton(tr("OK")));
    driver.wait(2);
    EXPECT_EQ(keeper().getTotalUserInfos(), 0);
    EXPECT_TRUE(driver.expect(tr("Data self destruct")));  // back in the settings
    ASSERT_TRUE(driver.tap(tr("  Back")));
    driver.wait(1);
    EXPECT_EQ(list.accountsInSection(0).size(), 0u);
}

TEST_F(KeeperScreensIn, ASaveIsConfirmedByTheCongratulationOrTheTick) {
    setMaster("master1");
    struct Case {
        int addedBefore;
        bool canCongratulate, stored, congratulation;
    } cases[] = {
        {0, true, false, true},    // a first addition
        {3, true, false, false},   // the fourth ever
        {1, false, false, false},  // the second in one run
        {0, true, true, false},    // a change of a stored entry
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(keeper().isRightInputPassword("master1"));
        keeper().setAddedUserInfoCount(c.addedBefore);
        PasswordDetailViewController::setCanShowAlertAfterAdding(c.canCongratulate);
        store::ObjectID id;
        if (c.stored) {
            ASSERT_TRUE(keeper().saveUserInformation(account("Old", "me", "pw")));
            id = (*keeper().getAllUserInformation()).front()->objectID();
        }
        PasswordDetailViewController& f = openForm(id, 0);
        fill(f, "Mail", "s3cret!");
        f.saveUserInfo();
        EXPECT_EQ(alertMessage("保存成功") == "恭喜！数据已保存。", c.congratulation) << c.addedBefore;
        EXPECT_EQ(f.tickIndicator() != nullptr, !c.congratulation) << c.addedBefore;
        EXPECT_EQ(keeper().getAddedUserInfoCount(), c.addedBefore + (c.congratulation ? 1 : 0));
        dismissAlerts();
        nav->popToRootViewControllerAnimated(false);
        driver.wait(1);
    }
}

// Mend: nothing is confirmed unless the store took it; the input stays.
TEST_F(KeeperScreensIn, ASaveTheStoreRefusesShowsNoTickAndKeepsTheInput) {
    setMaster("master1");
    ASSERT_TRUE(keeper().isRightInputPassword("master1"));
    ASSERT_TRUE(keeper().saveUserInformation(account("Old", "me", "pw")));
    const store::ObjectID id = (*keeper().getAllUserInformation()).front()->objectID();
    int errors = 0;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver("SaveChangesError", [&](const fnd::Notification&) { ++errors; });
    PasswordDetailViewController& f = openForm(id, 0);
    fill(f, "Renamed", "n3w-secret");
    {
        WriteFault fault("ZUSERINFO", 1);
        f.saveUserInfo();
    }
    driver.wait(1);
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(f.tickIndicator(), nullptr);
    EXPECT_EQ(alertMessage("保存成功"), "");
    EXPECT_GE(errors, 1);
    EXPECT_EQ(nav->topViewController(), &f);
    EXPECT_EQ(f.pwdDetailView().lblTextDetailTitle().text(), "Renamed");
    EXPECT_FALSE(f.pwdDetailView().btnDone().isHidden());
}

// A full disk under the keeper as the app holds it, inside the vault's container: both hear the
// failed save, and the user is told once, in one alert.
TEST_F(KeeperScreensIn, AFailedSaveInsideTheVaultShowsOneAlert) {
    setMaster("master1");
    ASSERT_TRUE(keeper().isRightInputPassword("master1"));
    nav->pushViewController(std::make_shared<SBStartViewController>(), false);
    driver.wait(1);
    dismissAlerts();
    openKeeper(false);
    PasswordDetailViewController& f = openForm({}, 0);
    fill(f, "Mail", "s3cret-pw");
    {
        WriteFault fault("ZUSERINFO", 1, "INSERT");
        f.saveUserInfo();
        driver.wait(1);
    }
    int shown = 0;
    for (const auto& p : ui::PopupView::shownPopups())
        if (auto* a = dynamic_cast<ui::AlertView*>(p.get()); a && a->message() == "保存修改出错") ++shown;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(keeper().getTotalUserInfos(), 0);
}

// Mend: without any category the form refuses the save instead of reaching past an empty list.
TEST_F(KeeperScreensIn, WithoutCategoriesTheFormAsksForOne) {
    setMaster("master1");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM ZCATEGORYINFOS;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(keeper().isRightInputPassword("master1"));
    ASSERT_TRUE(keeper().getAllCategoryInfos()->empty());
    for (int row : {-1, 2}) {
        PasswordDetailViewController& f = openForm({}, row);
        fill(f, "Mail", "s3cret!");
        f.saveUserInfo();
        EXPECT_EQ(alertMessage("提示"), "请选择分类") << row;
        EXPECT_EQ(keeper().getTotalUserInfos(), 0);
        dismissAlerts();
        nav->popToRootViewControllerAnimated(false);
        driver.wait(1);
    }
}

// The category drop-down of the form. Opened with nothing chosen it marks no row and writes every
// name in black; a choice fills the field and marks that row, in white on a colour it reads on, at
// the next opening. Choosing the marked row again, or tapping the dimmed area, closes the list with
// the field back in the form under its closed arrow; only the dimmed area leaves the choice as it was.
TEST_F(KeeperScreensIn, TheCategoryDropDownMarksTheChosenRowAndClosesEitherWay) {
    setMaster("master1");
    ASSERT_TRUE(keeper().isRightInputPassword("master1"));
    PasswordDetailViewController& f = openForm();
    ShowListViewController& list = f.listMenuVC();
    ui::TableView& table = list.listMenu().tableViewList();
    LabelBtnTextField& field = *f.pwdDetailView().lblBtnTextTitle();
    auto open = [&] {
        ASSERT_TRUE(driver.tap(field)) << driver.lastError();
        driver.wait(1);
        ASSERT_TRUE(list.isOpen());
        EXPECT_EQ(field.superview(), &list.listMenu());  // kept in sight above the dimmed area
    };
    auto nameColours = [&] {
        std::vector<bool> white;
        for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
            auto cell = table.cellForRowAtIndexPath({0, row});
            auto* name = cell ? dynamic_cast<ui::Label*>(cell->contentView().viewWithTag(ShowListViewController::kNameTag)) : nullptr;
            white.push_back(name && name->textColor() == ui::Color::whiteColor());
        }
        return white;
    };
    auto closedInTheForm = [&](const std::string& shown) {
        EXPECT_FALSE(list.isOpen());
        EXPECT_NE(field.superview(), &list.listMenu());
        EXPECT_EQ(field.text(), shown);
        auto arrow = field.btnRight().imageForState(ui::ControlStateNormal);
        EXPECT_EQ(arrow ? arrow->name() : "", "categoryBtnOpen.png");
    };
    const std::vector<bool> none(6, false);
    ASSERT_EQ(table.numberOfRowsInSection(0), 6);

    open();
    EXPECT_FALSE(table.indexPathForSelectedRow());
    EXPECT_EQ(nameColours(), none);
    EXPECT_EQ(ui::screenCheckReport(), "");
    ASSERT_TRUE(driver.tap("游戏"));  // row 2
    driver.wait(1);
    closedInTheForm("游戏");
    EXPECT_EQ(f.selectedRow(), 2);
    EXPECT_FALSE(f.pwdDetailView().btnDone().isHidden());  // a new choice is something to save

    open();
    EXPECT_EQ(table.indexPathForSelectedRow(), (ui::IndexPath{0, 2}));
    std::vector<bool> marked = none;
    marked[2] = true;
    EXPECT_EQ(nameColours(), marked);
    EXPECT_EQ(ui::screenCheckReport(), "");
    // The same row once more: the form hears of it and the list closes, the mark unchanged.
    ASSERT_TRUE(driver.tap(*table.cellForRowAtIndexPath({0, 2})));
    driver.wait(1);
    closedInTheForm("游戏");
    EXPECT_EQ(list.lastSelectRow(), 2);

    // The dimmed area below the rows: closed, nothing chosen.
    open();
    ASSERT_TRUE(driver.tap(ui::Point{160, ui::Screen::mainScreen().bounds().height() - 20}));
    driver.wait(1);
    closedInTheForm("游戏");
    EXPECT_EQ(f.selectedRow(), 2);
    EXPECT_EQ(list.lastSelectRow(), 2);
}

// ---- settings ----

TEST_F(KeeperScreensIn, SettingsOfferFourRowsAndTheAntiHackSwitchAsksFirst) {
    auto settings = std::make_shared<SettingViewController>();
    nav->pushViewController(settings, true);
    driver.wait(1);
    EXPECT_EQ(settings->settingv().tableViewSettings().numberOfSections(), 4);
    for (const char* row : {"修改密码", "数据自毁", "清除全部帐号", "帮助"}) EXPECT_TRUE(driver.expect(row)) << row;
    EXPECT_FALSE(driver.expect(tr("Auto lock")));

    ui::Switch& sw = settings->settingv().switchSelfDestruct();
    EXPECT_FALSE(sw.isOn());
    struct Case {
        const char* answer;
        bool on;
        int limit;
    } cases[] = {{"取消", false, 0}, {"确定", true, 10}};
    for (const Case& c : cases) {
        ASSERT_TRUE(driver.tap(sw));
        ASSERT_NE(alertMessage("开启防破解"), "");
        ASSERT_TRUE(driver.pressAlertButton(c.answer));
        EXPECT_EQ(sw.isOn(), c.on) << c.answer;
        EXPECT_EQ(keeper().getMaxWrongLoginPasswordStatus(), c.limit) << c.answer;
    }
    ASSERT_TRUE(driver.tap(sw));  // off again: at once, no question
    EXPECT_TRUE(ui::PopupView::shownPopups().empty());
    EXPECT_EQ(keeper().getMaxWrongLoginPasswordStatus(), 0);

    ASSERT_TRUE(driver.tap(tr("Erase all account")));  // no account: a notice, nothing pushed
    EXPECT_TRUE(driver.expect(tr("No account")));
    EXPECT_EQ(nav->topViewController(), settings.get());
    driver.wait(1);
    EXPECT_FALSE(driver.expect(tr("No account")));
}

// ---- the store upgrade ----

// Mend: an upgrade that fails is reported once and not started again during the visit.
namespace {
// A list whose first upgrade is cut short, as a store that cannot be migrated ends.
struct ListWithFailingUpgrade : PasswordListViewController {
    std::atomic<bool> cancelled{false};
    void migrationProgressDidChange(store::MigrationManager& m, float progress) override {
        if (!cancelled.exchange(true)) m.cancelMigration();
        PasswordListViewController::migrationProgressDidChange(m, progress);
    }
};
}  // namespace

TEST_F(KeeperScreensIn, AFailedUpgradeIsNotRetriedDuringTheVisit) {
    ASSERT_TRUE(fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(closedStorePath())));
    std::string error;
    ASSERT_TRUE(keepergen::writeStore(closedStorePath(), 110, "master1",
                                      {{"Mail", "me", "pw", std::nullopt, "ico_web.png", 0, 100},
                                       {"Bank", "4711", "pin", std::nullopt, "ico_money.png", 4, 200}},
                                      &error))
        << error;
    keeper().updateappPressListGuideButtonStatus(true);
    int finished = 0;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver("FinishedDatabaseUpgrade", [&](const fnd::Notification&) { ++finished; });
    ASSERT_TRUE(keeper().isRightInputPassword("master1"));
    auto list = std::make_shared<ListWithFailingUpgrade>();
    nav->pushViewController(list, true);
    until([&] { return finished == 1 && !keeper().isUpgrading(); });
    driver.wait(1);
    ASSERT_TRUE(list->cancelled);
    ASSERT_EQ(keeper().checkFileVersion(), 1);
    EXPECT_EQ(alertMessage("警告"), "数据升级失败");
    EXPECT_FALSE(loadingShown(*list));
    EXPECT_EQ(list->pwdListv().tableViewPwdList().numberOfSections(), 0);
    dismissAlerts();
    list->viewWillAppear(false);
    driver.wait(1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(keeper().isUpgrading());
    EXPECT_FALSE(loadingShown(*list));
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
}
