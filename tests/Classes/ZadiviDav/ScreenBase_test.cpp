// The base of the vault's screens: the free-space check with its reserve, the three reminder
// prompts, the inactivity lock, background work (also when the system refuses a task), sounds,
// alerts, the loading layer, the progress panel and the shared keyboard.
#include <atomic>
#include <filesystem>

#include "AppShell/Configuration.h"
#include "Foundation/BackgroundTaskRegistry.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "UI/AlertView.h"
#include "UI/Application.h"
#include "UI/Keyboard.h"
#include "UI/Label.h"
#include "UI/PopupView.h"
#include "VaultUITest.h"
#include "ZadiviDav/Controllers/BasicViewController.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "TrelvaneWorks/UpdateIndicator.h"

namespace {

// Checks what BasicViewController gives the vault's screens, using a small subclass set as the
// window's root. Outside conditions are replaced through process-wide switches: the free-space
// probe, the application hooks, the background task registry and the sound log. Results are read
// from the popups on screen, the vault's stored settings and the shared keyboard's delegate. Time
// passes by advance(), so prompts and the inactivity lock fire at exact moments, and what a test
// leaves in the shared objects has to be cleared before the next one.
constexpr std::uint64_t MiB = 1024 * 1024;

// Counts the calls that reach a screen from the progress panel and from the application's
// notifications. The resign handler must still call the base, because the base is what stops the
// observers after the first notification.
struct Screen : BasicViewController {
    int cancels = 0, resigned = 0;
    void btnUpdateCancelClick() override { ++cancels; }
    void applicationWillResignActive() override {
        ++resigned;
        BasicViewController::applicationWillResignActive();
    }
};

class ScreenBase : public VaultUITest {
protected:
    void SetUp() override {
        VaultUITest::SetUp();
        screen = std::make_shared<Screen>();
        ui::setRootViewController(*window, screen);
    }
    // The hooks may hold references to a finished test's local variables, and the probe and popups
    // are shared by the process, so they are cleared here before the base fixture is taken down.
    void TearDown() override {
        setFreeSpaceProbe(nullptr);
        BasicViewController::appHooks() = {};
        ui::PopupView::dismissAllSilently();
        screen.reset();
        VaultUITest::TearDown();
    }
    // Gives null when nothing is shown and also when the newest popup is not an alert. The raw
    // pointer does not keep the alert alive.
    static ui::AlertView* newestAlert() {
        auto shown = ui::PopupView::shownPopups();
        return shown.empty() ? nullptr : dynamic_cast<ui::AlertView*>(shown.back().get());
    }
    static SafeBoxDataProvider& vault() { return SafeBoxDataProvider::sharedSafeBoxDataProvider(); }

    std::shared_ptr<Screen> screen;
};

TEST_F(ScreenBase, FreeSpaceIsJudgedAboveThe100MiBReserve) {
    const std::string file = fnd::Sandbox::tmp() + "/movie.mov";
    ASSERT_TRUE(fnd::FileManager::writeFile(file, std::string_view("x")));
    std::filesystem::resize_file(file, 60 * MiB);  // sparse: only its size counts
    struct Case {
        std::uint64_t free;
        std::optional<std::string> path;
        bool enough;
    } cases[] = {
        {150 * MiB, std::nullopt, true},
        {90 * MiB, std::nullopt, false},
        {100 * MiB, std::nullopt, false},
        {150 * MiB, file, false},  // 50 MiB usable for 60 MiB
        {161 * MiB, file, true},
    };
    // Usable space is the free space less 100 MiB. Exactly 100 leaves nothing and is refused even
    // without a file; 150 leaves 50, too little for the 60 MiB file; 161 leaves 61, which is
    // enough.
    for (auto& c : cases) {
        // The figure is copied into the probe, which stays set after this pass of the loop.
        setFreeSpaceProbe([free = c.free] { return std::optional<std::uint64_t>(free); });
        // An alert left from the case before would otherwise be taken for this one's.
        ui::PopupView::dismissAllSilently();
        EXPECT_EQ(screen->isEnoughDiskSpaceWithOrigianlFile(c.path), c.enough) << c.free / MiB << " MiB";
        ui::AlertView* alert = newestAlert();
        if (c.enough) {
            EXPECT_EQ(alert, nullptr);
            continue;
        }
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(), "空间不足，请清理手机");
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    }
}

TEST_F(ScreenBase, TheAddFileWarningShowsThreeTimesInTheVaultsLife) {
    std::vector<bool> answers;
    for (int i = 0; i < 4; ++i) {
        answers.push_back(screen->showAddFileWarningWithDelegate(nullptr, "Files you add are kept only here"));
        if (i == 0) {
            ASSERT_NE(screen->alertUninstall(), nullptr);
            EXPECT_EQ(screen->alertUninstall()->title(), "重要提示");
            EXPECT_EQ(screen->alertUninstall()->buttonTitleAtIndex(0), "我知道了");
            bool leftMessage = false;
            // The message is looked for as a label among the alert's direct subviews, because its
            // left alignment can be read only there.
            for (auto& v : screen->alertUninstall()->subviews())
                if (auto* l = dynamic_cast<ui::Label*>(v.get()); l && l->text() == "Files you add are kept only here")
                    leftMessage = l->textAlignment() == ui::TextAlignment::Left;
            EXPECT_TRUE(leftMessage);
        }
        ui::PopupView::dismissAllSilently();
    }
    EXPECT_EQ(answers, (std::vector<bool>{true, true, true, false}));
    // Another screen asks the same store.
    EXPECT_FALSE(std::make_shared<Screen>()->showAddFileWarningWithDelegate(nullptr, "again"));
}

TEST_F(ScreenBase, TheLongAbsencePromptWaitsForMoreThanAWeekAndCountsTheDays) {
    screen->showPeriodicPrompt();  // before the first warning: nothing, not even the time
    EXPECT_FALSE(vault().getTimeOfLastPrompt().has_value());

    // The first call shows the warning and the second declines. It has to come before the periodic
    // prompt, which does nothing until this warning has been shown.
    EXPECT_TRUE(screen->showEnterAppWarning());
    EXPECT_FALSE(screen->showEnterAppWarning());
    ui::PopupView::dismissAllSilently();

    advance(6 * 86400);
    screen->showPeriodicPrompt();
    EXPECT_EQ(newestAlert(), nullptr);
    EXPECT_EQ(vault().getTimeOfLastPrompt(), fnd::Clock::now());  // the clock moved on: so does the stored time

    // Eight days and 100 seconds are more than a week and count as 8 whole days. The six days
    // before are not added, since the last call moved the stored time; otherwise the text would
    // say 14.
    advance(8 * 86400 + 100);
    screen->showPeriodicPrompt();
    ui::AlertView* alert = newestAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "小贴士");
    EXPECT_NE(alert->message().find("已经 8 天"), std::string::npos) << alert->message();
}

TEST_F(ScreenBase, TheInactivityLockIsScheduledOnceAndNeverForATimeOf0) {
    int locks = 0, target = 0;
    auto& hooks = BasicViewController::appHooks();
    // The run loop finds a waiting call by its target and name, so both hooks must use the same
    // pair for the cancel to work. The address of target serves as a key and its value is not
    // used.
    hooks.performAutoLockApp = [&](double s) { fnd::RunLoop::main().performAfter(&target, "autoLockApp", s, [&] { ++locks; }); };
    hooks.cancelPerformAutoLockApp = [&] { fnd::RunLoop::main().cancelPerforms(&target, "autoLockApp"); };

    vault().setAutoLockTime(0);
    // A start does nothing while an earlier one stands, so a new time takes effect only after a
    // stop.
    screen->stopAutoLock();
    screen->startAutoLock();
    EXPECT_TRUE(vault().canAutoLock());
    advance(3600);
    EXPECT_EQ(locks, 0);

    vault().setAutoLockTime(60);
    screen->stopAutoLock();
    screen->startAutoLock();
    advance(30);
    screen->startAutoLock();  // already started: the deadline stays
    // 30 and 31 make 61 seconds, just past the 60 of the first start. Had the second start moved
    // the deadline, it would lie at 90 and no lock would have come yet.
    advance(31);
    EXPECT_EQ(locks, 1);
    advance(120);
    EXPECT_EQ(locks, 1);

    screen->stopAutoLock();
    screen->startAutoLock();
    // The stop has to withdraw the call already waiting, or the count would reach 2 within the
    // next 120 seconds.
    screen->stopAutoLock();
    advance(120);
    EXPECT_EQ(locks, 1);
}

// A task the system refuses still runs its work, without a task, as on a device without
// multitasking: otherwise a save would never happen and its loading view would stay.
TEST_F(ScreenBase, BackgroundWorkRunsInATaskWhenThereIsOneAndWithoutWhenRefused) {
    using Registry = fnd::BackgroundTaskRegistry;
    // endInMethod decides who ends the task: the method itself after the work, or the caller with
    // the returned id. openAfter is true just for the caller's case, where the task is still open
    // after the work is done.
    struct Case {
        const char* what;
        bool multitasking, refused, endInMethod;
        bool idValid, openAfter;
    } cases[] = {
        {"a task ended after the work", true, false, true, true, false},
        {"a task the caller ends", true, false, false, true, true},
        {"refused by the system", true, true, true, false, false},
        {"no multitasking", false, false, true, false, false},
    };
    for (auto& c : cases) {
        Registry::reset();
        Registry::setMultitaskingSupported(c.multitasking);
        Registry::setRefusesNewTasks(c.refused);
        // The work goes through a dispatch queue and may run on another thread, so the counter is
        // atomic, and the queues are drained before it is read.
        std::atomic<int> ran{0};
        auto id = screen->beginBackgroundTaskWithHandler([&] { ++ran; }, c.endInMethod);
        ASSERT_TRUE(fnd::DispatchQueue::drain(5));
        EXPECT_EQ(ran, 1) << c.what;
        EXPECT_EQ(id != 0 && id != BasicViewController::TaskId(Registry::kInvalid), c.idValid) << c.what;
        EXPECT_EQ(Registry::openTasks().size(), c.openAfter ? 1u : 0u) << c.what;
        // Called in all four cases, also for a task already ended or one that was refused. The id
        // is passed by reference, so the call can mark it invalid.
        screen->endBackgroundTask(id);
        EXPECT_TRUE(Registry::openTasks().empty()) << c.what;
        if (c.idValid) {
            EXPECT_EQ(id, Registry::kInvalid) << c.what;  // ended: marked invalid
        }
    }
    // The registry is shared by the process, so its refusals and the multitasking switch must not
    // reach the next test.
    Registry::reset();
}

TEST_F(ScreenBase, ClickAndVibrationSoundOnlyWithTheSoundSettingOn) {
    dev::SystemSound::clearLog();
    screen->playBtnClickSound();
    screen->shakeWarning();
    EXPECT_TRUE(dev::SystemSound::played().empty());
    Configuration::setObject(true, "KeySoundOpen");
    screen->playBtnClickSound();
    screen->playBtnClickSound();
    screen->shakeWarning();
    auto played = dev::SystemSound::played();
    // The log keeps the order of the calls: two clicks, then the vibration. The three silent
    // checks before the setting was on add nothing.
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0], played[1]);  // made once, from the bundle's file
    EXPECT_NE(dev::SystemSound::pathOf(played[0]).find("button_click.wav"), std::string::npos);
    EXPECT_EQ(played[2], dev::kSystemSoundID_Vibrate);
}

TEST_F(ScreenBase, ASecondAlertLeavesTheFirstOnScreen) {
    screen->showAlertViewWithMessage("first", "提示", nullptr, "OK", std::nullopt, 1);
    screen->showAlertViewWithMessage("second", "提示", nullptr, "OK", std::string("Retry"), 2);
    auto shown = ui::PopupView::shownPopups();
    ASSERT_EQ(shown.size(), 2u);
    // alertSingle follows the newest alert, while the first one stays among the shown popups
    // without it.
    EXPECT_EQ(screen->alertSingle()->tag(), 2);
    EXPECT_EQ(screen->alertSingle()->buttonTitleAtIndex(1), "Retry");
}

TEST_F(ScreenBase, TheLoadingLayerIsMadeOnceAndThePanelsCancelReachesTheScreen) {
    screen->createLoadingViewWithIndicator("Loading", IndicatorView::DarkBoxWithSpinner);
    ui::View* layer = screen->view()->viewWithTag(BasicViewController::kLoadingLayerTag);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->frame(), screen->view()->bounds());
    screen->createLoadingViewWithIndicator("Deleting", IndicatorView::DarkBoxWithSpinner);
    // The indicator is searched for in the layer found before the second call, so a layer made
    // anew would leave the old text here.
    auto* indicator = dynamic_cast<IndicatorView*>(layer->viewWithTag(BasicViewController::kLoadingIndicatorTag));
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->lblIndicator()->text(), "Deleting");
    screen->hideLoadingView();
    EXPECT_TRUE(layer->isHidden());
    screen->showLoadingView();
    EXPECT_FALSE(layer->isHidden());

    screen->showImportExportIndicator("Importing 1 of 3");
    UpdateIndicator* panel = screen->updateIndicator();
    ASSERT_NE(panel, nullptr);
    // The panel must be the last subview, in front of the others, for its cancel button to receive
    // the press.
    EXPECT_EQ(screen->view()->subviews().back().get(), panel);
    press(panel->btnCancel());
    EXPECT_EQ(screen->cancels, 1);
    screen->hideImportExportIndicator();
    screen->showImportExportIndicator("Importing 2 of 3");
    // Hiding keeps the panel, and the next showing changes its text and returns the same object.
    EXPECT_EQ(screen->updateIndicator(), panel);
    EXPECT_EQ(panel->lblIndicator().text(), "Importing 2 of 3");
}

TEST_F(ScreenBase, AShownKeyboardStartsOnTheDigitsAndALeavingScreenLetsGoOnlyOfItsOwn) {
    auto keyboard = CommonData::sharedCommonData().getASCIINumericSignKeyboard();
    // The keyboard is one object shared by the screens, so a shift left on by an earlier use must
    // be undone when it shows again.
    keyboard->setShiftHighlighted(true);
    screen->addKeyboardObserver();
    fnd::NotificationCenter::defaultCenter().post(ui::KeyboardWillShowNotification);
    EXPECT_TRUE(keyboard->isNumbericSignKeyboard());
    EXPECT_FALSE(keyboard->shiftHighlighted());
    EXPECT_EQ(keyboard->delegate(), screen.get());

    auto other = std::make_shared<Screen>();
    other->showKeyboardASCIINumericSignWithAnimation(false);
    // The other screen has become the delegate by now, so this screen must leave it in place. When
    // the other one is destroyed it clears the delegate, which would otherwise point at a dead
    // screen.
    screen->removeKeyboardObserver();
    EXPECT_EQ(keyboard->delegate(), other.get());
    other.reset();
    EXPECT_EQ(keyboard->delegate(), nullptr);
}

}  // namespace

namespace {
TEST_F(ScreenBase, TheApplicationObserversHearOnceAndThenTheBaseStopsThem) {
    screen->addApplicationObserver();
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.post(ui::ApplicationWillResignActiveNotification);
    // The second post is not counted, because the base handler has removed the observers during
    // the first.
    center.post(ui::ApplicationWillResignActiveNotification);
    EXPECT_EQ(screen->resigned, 1);
}
}  // namespace
