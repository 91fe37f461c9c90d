// The recorder screen over the simulated microphone: recording, the level picture and the clock,
// stopping into the recorderVault, quitting, interruptions, failures and the recorderVault exiting meanwhile.
#include <cmath>
#include <fstream>

#include "Data/VaultTestSupport.h"
#include "Device/AudioQueue.h"
#include "Device/AudioSession.h"
#include "Device/Microphone.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/Sandbox.h"
#include "UI/AlertView.h"
#include "UI/Application.h"
#include "UI/Driver.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/PopupView.h"
#include "VaultUITest.h"
#include "ZadiviDav/Controllers/AudioRecorderController.h"
#include "ZadiviDav/Controllers/SBStartViewController.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Data/String+SafeBox.h"
#include "ZadiviDav/Views/Audio/AudioRecordView.h"
#include "support/Texts.h"

namespace {

// The break in the literal ends the \x escape; otherwise the letters behind it would be read as
// part of the hex number.
constexpr const char* kRecorderKey = "k3Y\x01\x7f" "abc";

SafeBoxDataProvider& recorderVault() { return SafeBoxDataProvider::sharedSafeBoxDataProvider(); }

// A WAV of 20 s whose every sample is `value` of full scale: its level is 20 log10(value).
std::string steadyLevel(double decibels) {
    // For -30 this gives 0.0316228 * 32768 = 1036.2, stored as 1036; for -29.9 it gives 1048. The
    // level must stay below 0, because 0 dB would be 32768, one more than the type can hold.
    const auto v = std::int16_t(std::lround(std::pow(10.0, decibels / 20) * 32768));
    std::vector<std::uint8_t> b;
    // Appends the n lowest bytes of x, lowest first, as WAV wants its numbers: 1000 in two bytes
    // is E8 03.
    auto le = [&](std::uint32_t x, int n) {
        for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(x >> (8 * i)));
    };
    const std::uint32_t frames = 20000;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 bytes of tag and length: a 44-byte header less 8 is 36,
    // plus 40000 bytes of samples.
    le(36 + frames * 2, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // In order: format chunk of 16 bytes, PCM, one channel, 1000 frames a second, 2000 bytes a
    // second, 2 bytes per frame, 16 bits. At that rate the 20000 frames last 20 s, far longer than
    // a test step listens.
    le(16, 4), le(1, 2), le(1, 2), le(1000, 4), le(2000, 4), le(2, 2), le(16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    le(frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i) le(std::uint16_t(v), 2);
    const std::string path = fnd::Sandbox::tmp() + "/level" + std::to_string(decibels) + ".wav";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned. The level is part of the name, which keeps the files of
    // different steps apart.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return path;
}

// Puts a recorder screen on top of a plain root, so the number of controllers in nav tells whether
// the recorder is still open: two while it is, one after it left.
class AudioRecorderScreen : public VaultUITest {
protected:
    void SetUp() override {
        VaultUITest::SetUp();
        setFreeSpaceProbe([] { return std::optional<std::uint64_t>(std::uint64_t(10) << 30); });
        dev::AudioQueue::resetSimulation();
        dev::Microphone::simulateTone(440);
        recorderVault().setDefaultAudioName(std::string(kRecorderKey));
        // The hooks must be in place before the screen is made, since opening it already calls
        // them; the first test checks those calls.
        auto& hooks = AudioRecorderController::engineHooks();
        hooks.stop = [this] { engine.push_back("stop"); };
        hooks.start = [this] { engine.push_back("start"); };
        hooks.setCanStartEngineInBg = [this](bool can) { engine.push_back(can ? "may start" : "may not start"); };
        nav = std::make_shared<ui::NavigationController>(std::make_shared<BasicViewController>());
        nav->setNavigationBarHidden(true, false);
        ui::setRootViewController(*window, nav);
        screen = std::make_shared<AudioRecorderController>();
        nav->pushViewController(screen, false);
        driver.wait(0);
    }
    void TearDown() override {
        ui::PopupView::dismissAllSilently();
        screen.reset();
        nav.reset();
        drain();
        // The hooks hold this, so they must go before the fixture does, but only after the screens
        // are released and the queues drained, because both may still call them.
        AudioRecorderController::engineHooks() = {};
        dev::AudioQueue::resetSimulation();
        dev::Microphone::simulateSilence();
        setFreeSpaceProbe(nullptr);
        VaultUITest::TearDown();
    }
    // Being a function of its own, it confines a failed assertion: the failure is recorded, but
    // the calling test goes on.
    static void drain() { ASSERT_TRUE(fnd::DispatchQueue::drain()); }
    // The queues are drained whether or not the tap worked; the result speaks of the tap alone.
    bool tapAndSettle(const std::string& text) {
        const bool ok = driver.tap(text);
        drain();
        return ok;
    }
    static std::size_t audioFiles() { return fnd::FileManager::contentsOfDirectory(audioFolderPath()).size(); }
    static std::vector<std::string> titles() {
        std::vector<std::string> out;
        // An absent result counts as no recordings. value_or returns by value, so the loop keeps
        // the collection alive while it runs.
        for (auto& a : recorderVault().getAllAudiosWithDirId(0, true).value_or(SafeBoxDataProvider::Objects{}))
            out.push_back(a->valueForKey("title").asString());
        return out;
    }
    std::string buttonLabel() const { return screen->recordView().btnBtm().accessibilityLabel(); }
    // Compares the image handles and not the pixels.
    bool waveIs(const char* name) const { return screen->recordView().imgvWave().image() == ui::Image::imageNamed(name); }
    // The last popup in the list is taken as the top one; with none shown the title is empty, so a
    // comparison fails without a crash.
    static std::string topAlertTitle() {
        auto shown = ui::PopupView::shownPopups();
        return shown.empty() ? "" : shown.back()->title();
    }

    ui::Driver driver;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<AudioRecorderController> screen;
    // The hook calls in the order they came, so tests can check a whole sequence or just the
    // latest call.
    std::vector<std::string> engine;
};

// Elapsed time is cut down to whole seconds, not rounded: 59.9 is still 00:59. From 86400 s, a
// full day, there is no text.
TEST(AudioRecorderTime, ElapsedTimeTexts) {
    const struct {
        double seconds;
        std::optional<std::string> text;
    } cases[] = {{0, "00:00"},        {59.9, "00:59"},       {60, "01:00"},       {3599, "59:59"},
                 {3600, "01:00:00"}, {86399, "23:59:59"}, {86400, std::nullopt}, {1e9, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(AudioRecorderController::getRecordingTime(c.seconds), c.text) << c.seconds;
}

TEST_F(AudioRecorderScreen, RecordsAndStoresInTheVault) {
    // Opening the screen stops the engine first and then forbids it to start in the background;
    // comparing the whole list also rules out further calls.
    EXPECT_EQ(engine, (std::vector<std::string>{"stop", "may not start"}));
    EXPECT_EQ(buttonLabel(), "开始录音");
    ASSERT_TRUE(tapAndSettle("开始录音"));
    EXPECT_EQ(buttonLabel(), "停止录音");
    EXPECT_TRUE(ui::Application::sharedApplication().isIdleTimerDisabled());
    // The file exists from the start of the recording, not just from the save; hence the tests
    // that quit or fail check that it is gone.
    EXPECT_EQ(audioFiles(), 1u);
    // The extra 0.05 s carries the clock text just past the third second. It does not add to the
    // stored duration, which is checked as 3.0 further down.
    driver.wait(3.05 - driver.settleTime);
    drain();
    EXPECT_EQ(screen->recordView().lblRecordingTime().text(), "00:03");
    EXPECT_TRUE(waveIs("audio_record_wave_1.png"));  // a tone at -9 dB

    ASSERT_TRUE(tapAndSettle("停止录音"));
    // Waits and drains take turns because the save runs on the queues while its outcome is handled
    // by the screen; the store is read after both had their turn.
    driver.wait(1);
    drain();
    driver.wait(0);
    EXPECT_EQ(titles(), (std::vector<std::string>{"录音1"}));
    auto audio = recorderVault().getAllAudiosWithDirId(0, true)->front();
    EXPECT_EQ(audio->valueForKey("duration").asDouble(), 3.0);  // the buffers filled before the stop
    EXPECT_FALSE(ui::Application::sharedApplication().isIdleTimerDisabled());
    EXPECT_EQ(engine.back(), "start");
    // The first stored files bring the warning; closing it leaves the screen.
    ASSERT_TRUE(driver.pressAlertButton(tr("I know it")));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(AudioRecorderScreen, LevelPictureFollowsTheThreshold) {
    ASSERT_TRUE(tapAndSettle("开始录音"));
    // The steps build on each other within one recording: a silent step is checked against the
    // picture the step before it left, so their order must stay. The change lies between the two
    // loud steps: -29.9 still shows wave 1, -30 already wave 0.
    const struct {
        double decibels;  // what the microphone hears; -160 silence
        const char* picture;
    } steps[] = {{-29.9, "audio_record_wave_1.png"},
                 {-160, "audio_record_wave_1.png"},  // silence leaves the picture as it was
                 {-30, "audio_record_wave_0.png"},
                 {-160, "audio_record_wave_0.png"}};
    for (const auto& s : steps) {
        std::string error;
        if (s.decibels <= -160)
            dev::Microphone::simulateSilence();
        else
            ASSERT_TRUE(dev::Microphone::simulateFile(steadyLevel(s.decibels), error)) << error;
        // 0.6 s lets buffers with the new sound come in, the drain lets them be handled, and the
        // last 0.1 s gives the picture time to follow.
        driver.wait(0.6);
        drain();
        driver.wait(0.1);
        EXPECT_TRUE(waveIs(s.picture)) << s.decibels;
    }
}

// The level pictures lie behind the microphone: their bars stand on both sides, mirrored, and
// leave the middle, where the microphone's disc sits, free.
TEST_F(AudioRecorderScreen, TheLevelBarsFrameTheMicrophone) {
    for (const char* name : {"audio_record_wave_0.png", "audio_record_wave_1.png"}) {
        auto wave = ui::Image::imageNamed(name);
        // A placeholder would make the pixel checks below say nothing about the real picture.
        ASSERT_FALSE(wave->isPlaceholder());
        const int w = wave->pixelWidth(), h = wave->pixelHeight();
        int inked = 0;
        for (int x = 0; x < w; ++x) {
            // The lowest byte of a pixel, above 128, counts as ink. Column x is held against w - 1
            // - x: in a picture 154 wide, column 0 against 153.
            const bool ink = (wave->pixelAt(x, h / 2) & 0xFF) > 128, mirrored = (wave->pixelAt(w - 1 - x, h / 2) & 0xFF) > 128;
            EXPECT_EQ(ink, mirrored) << name << " at " << x;
            inked += ink;
        }
        // A blank picture is mirrored too and has a free middle, so without this check it would
        // pass.
        EXPECT_GT(inked, 0) << name;
        // The disc: 60 points of the 154 the picture is shown in.
        const double free = 60.0 / 154 * w;
        for (int x = int(w / 2 - free / 2); x < int(w / 2 + free / 2); ++x)
            EXPECT_LE(wave->pixelAt(x, h / 2) & 0xFF, 128u) << name << " at " << x;
    }
}

TEST_F(AudioRecorderScreen, QuittingWithYesLeavesNoFileAndNoRecord) {
    ASSERT_TRUE(tapAndSettle("开始录音"));
    driver.wait(1);
    // Going back during a recording asks first. NO keeps the recorder open and YES leaves it, so
    // one recording serves for both answers.
    ASSERT_TRUE(driver.back());
    EXPECT_EQ(topAlertTitle(), "提示");
    ASSERT_TRUE(driver.pressAlertButton(tr("NO")));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    ASSERT_TRUE(driver.back());
    ASSERT_TRUE(driver.pressAlertButton(tr("YES")));
    // The file is checked only after the drain, so that work queued by the quitting has ended.
    drain();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(audioFiles(), 0u);
    EXPECT_TRUE(titles().empty());
    EXPECT_FALSE(ui::Application::sharedApplication().isIdleTimerDisabled());
    EXPECT_EQ(engine.back(), "start");
}

TEST_F(AudioRecorderScreen, VaultExitMidRecordingStoresItThenClearsTheKey) {
    ASSERT_TRUE(tapAndSettle("开始录音"));
    driver.wait(2 - driver.settleTime);
    drain();
    fnd::NotificationCenter::defaultCenter().post("NoitficationExitPhotoSafe");
    drain();
    EXPECT_EQ(titles(), (std::vector<std::string>{"录音1"}));
    EXPECT_EQ(recorderVault().getAllAudiosWithDirId(0, true)->front()->valueForKey("duration").asDouble(), 2.0);
    // The key has to go last: without it the save fails, as the "vault closed" case of the failed
    // saves shows.
    EXPECT_FALSE(recorderVault().defaultAudioName());
    EXPECT_FALSE(screen->meterRunning());
}

// As in the app: the vault's entry beneath, which takes the key and pops every screen on the exit,
// and nothing but the navigation holding the recorder. The recording is still stored, with the key.
TEST_F(AudioRecorderScreen, VaultExitMidRecordingOverTheEntryStoresIt) {
    nav->popToRootViewControllerAnimated(false);
    // Drops the fixture's own hold on the first recorder, so that no second recorder is around to
    // answer the exit, and the new one below has no owner but nav.
    screen.reset();
    nav->pushViewController(std::make_shared<SBStartViewController>(), false);
    nav->pushViewController(std::make_shared<AudioRecorderController>(), false);
    driver.wait(0);
    ASSERT_TRUE(tapAndSettle("开始录音"));
    driver.wait(2 - driver.settleTime);
    drain();
    fnd::NotificationCenter::defaultCenter().post("NoitficationExitPhotoSafe");
    drain();
    // The exit popped the recorder, and with it went its only owner in this test; the save has to
    // carry on without the screen's place in the navigation.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(titles(), (std::vector<std::string>{"录音1"}));
    EXPECT_FALSE(recorderVault().defaultAudioName());
}

// The exit comes while the stop's save has not reached the store: the save still stores the
// recording with the key, and the key goes when it is done.
TEST_F(AudioRecorderScreen, VaultExitDuringTheStopsSaveLetsTheSaveFinishFirst) {
    ASSERT_TRUE(tapAndSettle("开始录音"));
    driver.wait(1.5);
    drain();
    // With no settle time the tap returns at once, and plain tap is used in place of tapAndSettle,
    // which would drain the queues. So the save is still under way when the exit is posted.
    driver.settleTime = 0;
    ASSERT_TRUE(driver.tap(tr("Stop Recording")));
    fnd::NotificationCenter::defaultCenter().post("NoitficationExitPhotoSafe");
    // Checked before the drain: the exit must not take the key while the save still needs it.
    // After the drain it is gone.
    EXPECT_TRUE(recorderVault().defaultAudioName());
    drain();
    driver.wait(0);
    EXPECT_EQ(titles(), (std::vector<std::string>{"录音1"}));
    EXPECT_FALSE(recorderVault().defaultAudioName());
}

TEST_F(AudioRecorderScreen, FailedSavesSaySoAndTheNextRecordingWorks) {
    struct Case {
        const char* what;
        // Run between start and stop, so the recording itself begins well and only the save meets
        // the trouble.
        std::function<void()> breakIt;
        std::string message;
    } cases[] = {
        {"no space", [] { setFreeSpaceProbe([] { return std::optional<std::uint64_t>(0); }); },
         "空间不足，请清理手机"},
        {"vault closed", [] { recorderVault().setDefaultAudioName(std::nullopt); }, ""},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(tapAndSettle("开始录音")) << c.what;
        driver.wait(1);
        drain();
        c.breakIt();
        ASSERT_TRUE(tapAndSettle("停止录音")) << c.what;
        driver.wait(0);
        auto* alert = dynamic_cast<ui::AlertView*>(ui::PopupView::shownPopups().back().get());
        ASSERT_TRUE(alert) << c.what;
        EXPECT_EQ(alert->title(), "录音保存失败") << c.what;
        EXPECT_EQ(alert->message(), c.message) << c.what;
        ASSERT_TRUE(driver.pressAlertButton(tr("OK")));
        // The same screen must be usable again after a failure: the button takes taps and offers a
        // start, and the unsaved file is removed.
        EXPECT_TRUE(screen->recordView().btnBtm().isUserInteractionEnabled()) << c.what;
        EXPECT_EQ(buttonLabel(), "开始录音");
        EXPECT_EQ(audioFiles(), 0u) << c.what;
        // Both the space and the key are put back whatever the case broke, so the next case and
        // the last recording begin from a working state.
        setFreeSpaceProbe([] { return std::optional<std::uint64_t>(std::uint64_t(10) << 30); });
        recorderVault().setDefaultAudioName(std::string(kRecorderKey));
    }
    EXPECT_TRUE(titles().empty());
    // A fresh recorder takes the next recording.
    ASSERT_TRUE(tapAndSettle("开始录音"));
    driver.wait(1);
    ASSERT_TRUE(tapAndSettle("停止录音"));
    driver.wait(0);
    EXPECT_EQ(titles().size(), 1u);
}

TEST_F(AudioRecorderScreen, InterruptionPausesAndOffersResumeOnlyForARecording) {
    auto& session = dev::AudioSession::sharedInstance();
    session.simulateInterruptionBegin();
    session.simulateInterruptionEnd();
    driver.wait(0);
    EXPECT_TRUE(ui::PopupView::shownPopups().empty());  // nothing recorded: nothing to resume

    ASSERT_TRUE(tapAndSettle("开始录音"));
    driver.wait(1 - driver.settleTime);
    drain();
    session.simulateInterruptionBegin();
    driver.wait(0);
    EXPECT_FALSE(screen->meterRunning());
    // The recorder's time is noted during the interruption and compared exactly after 5 s more,
    // which shows that it stands still and does not just run slowly.
    const double at = screen->audioRecorder()->getCurrentTime();
    driver.wait(5);
    EXPECT_EQ(screen->audioRecorder()->getCurrentTime(), at);
    session.simulateInterruptionEnd();
    driver.wait(0);
    ASSERT_TRUE(driver.expect(tr("Your recording is paused by interruption")));
    ASSERT_TRUE(driver.pressAlertButton(tr("Resume recording")));
    // Resuming goes on with the same recording: after the second interruption a single title is
    // stored, not one for each part.
    EXPECT_TRUE(screen->audioRecorder()->isRecording());
    EXPECT_TRUE(screen->meterRunning());
    // Here the end follows at once, with no wait between, and the offer must still come.
    session.simulateInterruptionBegin();
    session.simulateInterruptionEnd();
    driver.wait(0);
    ASSERT_TRUE(driver.pressAlertButton(tr("Stop and Save recording")));
    drain();
    driver.wait(0);
    EXPECT_EQ(titles().size(), 1u);
}

TEST_F(AudioRecorderScreen, NoMicrophoneOrAFailedStartStaysIdle) {
    // The microphone going away is told at once, and again at the button.
    dev::Microphone::simulateNone();
    driver.wait(0);
    ASSERT_TRUE(driver.expect(tr("Please make sure that your mic is connected.")));
    ASSERT_TRUE(driver.pressAlertButton(tr("OK")));
    ASSERT_TRUE(tapAndSettle("开始录音")) << driver.lastError();
    ASSERT_TRUE(driver.expect(tr("Please make sure that your mic is connected.")));
    ASSERT_TRUE(driver.pressAlertButton(tr("OK")));
    // The press without a microphone brings one alert and leaves nothing behind it.
    EXPECT_TRUE(ui::PopupView::shownPopups().empty());

    // The microphone is back, so what fails next is the queue's start alone.
    dev::Microphone::simulateTone(440);
    dev::AudioQueue::simulateFailure(dev::AudioQueue::Call::Start, -50);
    // Keeps what the failed start writes to stderr out of the test log. The text is thrown away,
    // but it has to be fetched to end the capture.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(tapAndSettle("开始录音"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(buttonLabel(), "开始录音");
    EXPECT_TRUE(screen->recordView().lblIndicator().isHidden());
    EXPECT_FALSE(screen->meterRunning());
    // A failed start must leave no file behind, or the list would find a leftover the next time it
    // opens.
    EXPECT_EQ(audioFiles(), 0u);
    // Takes the simulated failure back, so the next tap shows that the same screen can still
    // record.
    dev::AudioQueue::resetSimulation();
    ASSERT_TRUE(tapAndSettle("开始录音"));
    EXPECT_TRUE(screen->audioRecorder()->isRecording());
    driver.wait(1.1);
    drain();
    driver.wait(0);
    EXPECT_TRUE(driver.shot(fnd::Sandbox::tmp() + "/recording.png"));
}

}  // namespace
