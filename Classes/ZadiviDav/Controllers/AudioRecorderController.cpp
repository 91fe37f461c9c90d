/*
 * Takes one recording at a time from the button press to an entry in the store, with the screen
 * handled on the main thread and the stop and the store's work on a saving queue. A normal stop
 * marks save_ as running, pauses the input and stops the recorder on that queue; the recorder's
 * finish report then stores the file and posts the outcome back to the main thread. Quitting and
 * leaving the vault take paths of their own, which detach the recorder's delegate first so that
 * the finish report does not store the file as well. save_ is shared between the threads and is
 * read and written only under its mutex. The engine hooks are switched off when the screen loads
 * and on again after a recording ends or the screen is left.
 */
#include "ZadiviDav/Controllers/AudioRecorderController.h"

#include <cmath>

#include "AppShell/ASCAudioSessionConfiguration.h"
#include "Device/AudioQueue.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Timer.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/AlertView.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/Image+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Audio/AudioRecordView.h"

namespace {
using namespace vaultscreens;
// Stops and saves run here, one after the other, off the main thread.
const fnd::DispatchQueueRef& saveQueue() {
    // Created on first use and shared by all instances of the screen, so a save from an earlier
    // screen and one from a new screen use the same queue.
    static const fnd::DispatchQueueRef q = fnd::DispatchQueue::create("vault.recorder.save");
    return q;
}

constexpr const char* kEncrypting = "data is encrypting,please wait ...";
// updateMeter counts ten of these ticks as one second, so a change here needs a matching change
// there.
constexpr double kMeterInterval = 0.1;
// Above this the level picture shows the loud face; at the silence floor it stays as it is.
constexpr float kLoudLevel = -30.0f;
constexpr float kSilence = -160.0f;
constexpr int kFormatLinearPCM = int(dev::kAudioFormatLinearPCM);
constexpr float kSampleRate = 16000;
}  // namespace

// Returns a reference to the one shared set, so hooks assigned once are seen by every screen. Each
// use tests the function first, because calling an empty std::function throws.
AudioRecorderController::EngineHooks& AudioRecorderController::engineHooks() {
    static EngineHooks hooks;
    return hooks;
}

AudioRecorderController::AudioRecorderController() = default;

// Cuts the ties of everything that could still call back into this object. The session's delegate
// is cleared only if it is still this one, as another screen may have taken it over.
AudioRecorderController::~AudioRecorderController() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    if (dev::AudioSession::sharedInstance().delegate() == this) dev::AudioSession::sharedInstance().setDelegate(nullptr);
    // The delegate goes before the recorder does: a finish report arriving now would call
    // shared_from_this on an object without an owner, which throws.
    if (audioRecorder_) audioRecorder_->setDelegate(nullptr);
    audioRecorder_.reset();
    stopTimerMeter();
    if (alertSave_) {
        // Index 0 is the YES button, which discards the recording, so the delegate is removed
        // before the alert is dismissed with that index.
        alertSave_->setDelegate(nullptr);
        if (alertSave_->isVisible()) alertSave_->dismissWithClickedButtonIndex(0, false);
    }
}

std::optional<std::string> AudioRecorderController::getRecordingTime(double seconds) {
    // Written as a negated comparison so that NaN becomes 0 along with negative values.
    if (!(seconds >= 0)) seconds = 0;
    // Tested before the conversion to long, so infinity and huge values never reach the cast.
    if (seconds >= 86400) return std::nullopt;
    const long s = long(std::floor(seconds));
    if (s < 60) return fnd::format("00:%02d", {s});
    // 125.7 seconds is floored to 125 and gives "02:05".
    if (s < 3600) return fnd::format("%02d:%02d", {s / 60, s % 60});
    // The operators run from left to right: 3725 gives 3725 / 3600 = 1, then 3725 % 3600 = 125 and
    // 125 / 60 = 2, then 3725 % 60 = 5, so "01:02:05".
    return fnd::format("%02d:%02d:%02d", {s / 3600, s % 3600 / 60, s % 60});
}

void AudioRecorderController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    // This size is provisional. The next line takes the bounds of the current view, which must be
    // read before setView replaces that view.
    recordView_ = std::make_shared<AudioRecordView>(ui::Rect(0, 0, 320, 460));
    recordView_->setFrame(view()->bounds());
    setView(recordView_);
    recordView_->setUpReturnButtonWithTarget(this, [this] { btnRetClick(); }, ui::ControlEventTouchUpInside);
    recordView_->setUpTitle(text("Audio"), ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());

    ui::Button& btn = recordView_->btnBtm();
    btn.setBackgroundImage(kit::stretchable(ui::Image::imageNamed("btn_green.png"), 5, 0));
    // Both faces are built once for this size and only swapped later, so a button resized
    // afterwards would keep faces made for the old size.
    const ui::Size size = btn.frame().size;
    imgBegin_ = getButtionImageWithIcon(ui::Image::imageNamed("btn_icon_play.png"), text("Begin Recording"), 15,
                                        ui::Color::whiteColor(), size);
    imgStop_ = getButtionImageWithIcon(ui::Image::imageNamed("btn_icon_stop.png"), text("Stop Recording"), 15,
                                       ui::Color::whiteColor(), size);
    setButtonFace(false);
    btn.addTarget(this, [this] { btnRecordClick(); }, ui::ControlEventTouchUpInside);

    recordView_->imgvMic().setImage(ui::Image::imageNamed("audio_record_mic_stop.png"));
    recordView_->imgvWave().setImage(ui::Image::imageNamed("audio_record_wave_0.png"));
    recordView_->lblIndicator().setText(text("Recording..."));
    recordView_->lblRecordingTime().setText("00:00");

    if (auto& stop = engineHooks().stop) stop();
    // If the session can't be configured, audioRecorder_ stays null for the life of the screen.
    // That is why later code tests it, and why a press of the button then falls back to the idle
    // look.
    if (ASCAudioSessionConfiguration::configRecordAudioSession()) {
        audioRecorder_ = std::make_unique<SafeBoxAudioRecorder>(kFormatLinearPCM, kSampleRate, std::nullopt, this);
        if (auto& f = engineHooks().setCanStartEngineInBg) f(false);
    }
    // Made once and hidden, so that a save only has to set the text and show it.
    createLoadingViewWithIndicator(text(kEncrypting), 0);
    hideLoadingView();

    // Remembers that the observer is registered, so that the exit path removes it once. The
    // callback holds a bare this, so the destructor removes it too.
    observingExit_ = true;
    fnd::NotificationCenter::defaultCenter().addObserverFor(this, "NoitficationExitPhotoSafe", nullptr,
                                                            [this](const fnd::Notification&) { startSaveRecordInBackground(); });
}

void AudioRecorderController::viewWillAppear(bool animated) {
    BasicViewController::viewWillAppear(animated);
    // Set on each appearance rather than once at loading, because viewWillDisappear gives the role
    // up.
    dev::AudioSession::sharedInstance().setDelegate(this);
}

void AudioRecorderController::viewWillDisappear(bool animated) {
    BasicViewController::viewWillDisappear(animated);
    if (dev::AudioSession::sharedInstance().delegate() == this) dev::AudioSession::sharedInstance().setDelegate(nullptr);
    if (alertSave_ && alertSave_->isVisible()) {
        // Detached for the dismissal only, so that index 0 isn't taken as the user's YES; the
        // alert is kept for reuse and gets its delegate back afterwards.
        alertSave_->setDelegate(nullptr);
        alertSave_->dismissWithClickedButtonIndex(0, false);
        alertSave_->setDelegate(this);
    }
}

// The face is a picture; its words are the button's accessibility label too.
void AudioRecorderController::setButtonFace(bool recording) {
    ui::Button& btn = recordView_->btnBtm();
    btn.setImage(recording ? imgStop_ : imgBegin_);
    btn.setAccessibilityLabel(text(recording ? "Stop Recording" : "Begin Recording"));
}

void AudioRecorderController::updateRecordViewWithStatus(bool recording) {
    AudioRecordView& v = *recordView_;
    v.imgvMic().setImage(ui::Image::imageNamed(recording ? "audio_record_mic_begin.png" : "audio_record_mic_stop.png"));
    v.imgvWave().setImage(ui::Image::imageNamed("audio_record_wave_0.png"));
    v.imgvWave().setHidden(!recording);
    v.lblIndicator().setHidden(!recording);
    v.lblRecordingTime().setHidden(!recording);
    // Reset on the way to idle, so the next recording starts from "00:00" instead of showing the
    // last one's time until its first update.
    if (!recording) v.lblRecordingTime().setText("00:00");
    v.btnBtm().setBackgroundImage(
        kit::stretchable(ui::Image::imageNamed(recording ? "btn_brown.png" : "btn_green.png"), 5, 0));
    setButtonFace(recording);
}

void AudioRecorderController::showMicAlert() {
    showAlertViewWithMessage(text("Please make sure that your mic is connected."), text("Tips"), nullptr, text("OK"),
                             std::nullopt, 0);
}

void AudioRecorderController::btnRecordClick() {
    if (audioRecorder_ && audioRecorder_->isRecording()) {
        // Keeps a second tap from starting a new recording while this one is being stored. A
        // failed save enables the button again; a successful one leaves the screen.
        recordView_->btnBtm().setUserInteractionEnabled(false);
        stopRecording();
    } else if (dev::AudioSession::sharedInstance().inputIsAvailable()) {
        startRecordingWithFilePath(SafeBoxDataProvider::getAudioFilePath());
    } else {
        showMicAlert();
    }
}

void AudioRecorderController::startRecordingWithFilePath(const std::string& path) {
    // The recording look comes first and is taken back below if the start fails.
    updateRecordViewWithStatus(true);
    // The engine lets its queue go at the stop: every recording gets a recorder of its own.
    if (audioRecorder_ && recorderUsed_) {
        // The old recorder is detached before it is replaced, so it can't report to this screen
        // while it is being destroyed.
        audioRecorder_->setDelegate(nullptr);
        audioRecorder_ = std::make_unique<SafeBoxAudioRecorder>(kFormatLinearPCM, kSampleRate, std::nullopt, this);
        recorderUsed_ = false;
    }
    // The null test comes first for the case of a session that wasn't configured. A recorder whose
    // start failed also counts as used, so the next press builds a new one.
    if (!audioRecorder_ || !audioRecorder_->startRecordingWithFilePath(path)) {
        // Nothing records: back to the idle look, and no half-made file left behind.
        if (audioRecorder_) recorderUsed_ = true;
        fnd::FileManager::removeItem(path);
        updateRecordViewWithStatus(false);
        return;
    }
    recorderUsed_ = true;
    // The idle timer and the automatic lock are both turned back on in stopRecording and when the
    // user quits without saving; a new way of ending a recording has to do the same.
    ui::Application::sharedApplication().setIdleTimerDisabled(true);
    stopAutoLock();
    count_ = 0;
    fireTimerMeter();
}

void AudioRecorderController::fireTimerMeter() {
    // Ends a timer that is still running, so that resuming can't leave two of them counting and
    // doubling the pace.
    stopTimerMeter();
    // The screen owns the timer, so a strong reference in the callback would form a cycle and keep
    // both alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    timerMeter_ = fnd::Timer::scheduledTimer(kMeterInterval, true, [weak](fnd::Timer&) {
        if (auto self = std::static_pointer_cast<AudioRecorderController>(weak.lock())) self->updateMeter();
    });
}

void AudioRecorderController::stopTimerMeter() {
    // Invalidated before the pointer is dropped, so the timer stops even if something else still
    // holds it. The empty pointer is what meterRunning reports on.
    if (timerMeter_) timerMeter_->invalidate();
    timerMeter_.reset();
}

void AudioRecorderController::updateMeter() {
    if (!audioRecorder_) return;
    ++count_;
    const float level = audioRecorder_->averagePowerForChannel(0);
    // A level of -20 shows the loud picture, -50 and exactly -30 show the quiet one, and -160
    // changes nothing.
    if (level > kLoudLevel)
        recordView_->imgvWave().setImage(ui::Image::imageNamed("audio_record_wave_1.png"));
    else if (level > kSilence)
        recordView_->imgvWave().setImage(ui::Image::imageNamed("audio_record_wave_0.png"));
    // Every tenth tick, about once a second, refreshes the time. The value comes from the recorder
    // and not from the tick count, so late ticks cause no drift. From a day on the label is empty.
    if (count_ % 10 == 0) {
        count_ = 0;
        recordView_->lblRecordingTime().setText(getRecordingTime(audioRecorder_->getCurrentTime()).value_or(""));
    }
}

void AudioRecorderController::stopRecording() {
    startAutoLock();
    ui::Application::sharedApplication().setIdleTimerDisabled(false);
    bool saving;
    {
        // Test and set happen under one lock, so of two stops only one can find the flag clear and
        // go on to save. The result is copied out so that the lock isn't held during the work on
        // the view.
        std::lock_guard g(save_->mu);
        saving = save_->running;
        save_->running = true;
    }
    if (saving) {
        // A save runs already: this stop records nothing more and saves nothing.
        updateRecordViewWithStatus(false);
        stopTimerMeter();
        if (audioRecorder_) {
            // Without a delegate this stop yields no finish report and so no second save; the
            // delegate is put back for later use.
            audioRecorder_->setDelegate(nullptr);
            audioRecorder_->stopRecording();
            audioRecorder_->setDelegate(this);
        }
        resetConfigAfterStopRecord();
        return;
    }
    // The view goes idle and the meter stops here on the main thread, before the recorder does,
    // so that no tick reads a stopped engine; the input pauses at once, so the recording ends
    // where the user stopped it. The stop itself, and the store, run off the main thread.
    updateRecordViewWithStatus(false);
    stopTimerMeter();
    if (audioRecorder_) audioRecorder_->pauseRecord();
    // The strong reference keeps the screen and its recorder alive until the queued stop has run,
    // even if the user has left by then.
    auto self = std::static_pointer_cast<AudioRecorderController>(shared_from_this());
    // The task id is kept because the background task must last beyond the stop, until
    // saveAudioDoneWithSafeBoxError ends it.
    bgTask_ = beginBackgroundTaskOnQueue(saveQueue(), [self] {
        if (self->audioRecorder_) self->audioRecorder_->stopRecording();
        // Posted after the stop has returned, so the engine hooks run only once the recorder is
        // done.
        fnd::performOnMainThread([self] { self->resetConfigAfterStopRecord(); }, false);
    });
}

void AudioRecorderController::audioRecorderDidFinishRecording(SafeBoxAudioRecorder& recorder, bool) {
    auto self = std::static_pointer_cast<AudioRecorderController>(shared_from_this());
    fnd::performOnMainThread(
        [self] {
            self->setLoadingViewIndicator(text(kEncrypting), true);
            self->showLoadingView();
        },
        false);
    // Everything the store's work needs is copied into locals, so that part doesn't depend on
    // members the main thread may change.
    const std::string path = recorder.getFilePath();
    const std::int64_t dirId = dirId_;
    auto state = save_;
    auto onDataChange = onDataChange_;
    // The stop came on the saving queue: the store's work follows it there.
    const int code = saveAudioFile(path, dirId);
    {
        // The vault exited while the store worked: the key goes now that the store is done.
        std::lock_guard g(state->mu);
        // Clearing running and reading clearKeyWhenDone under the same lock leaves no gap: an exit
        // either sees running set and leaves its request for this block, or sees it clear and
        // removes the key itself.
        state->running = false;
        if (state->clearKeyWhenDone) {
            state->clearKeyWhenDone = false;
            vaultData().setDefaultAudioName(std::nullopt);
        }
    }
    if (code == 0 && onDataChange) onDataChange();
    // Posted for success and failure alike, since the handler also ends the background task.
    fnd::performOnMainThread([self, code] { self->saveAudioDoneWithSafeBoxError(code); }, false);
}

int AudioRecorderController::saveAudioFile(const std::string& path, std::int64_t dirId) {
    // Preset to failure, so a call that leaves the code untouched isn't taken for a success.
    int code = SafeBoxCode::kFailed;
    vaultData().addAudioWithFilePath(path, dirId, std::nullopt, std::nullopt, &code);
    return code;
}

void AudioRecorderController::saveAudioDoneWithSafeBoxError(int code) {
    if (code == 0) {
        // A true result means the warning is on screen, and its dismissal closes the recorder in
        // alertViewDidDismissWithButtonIndex. Otherwise the "File is saved." text stays for two
        // seconds and the screen then closes by itself.
        if (showAddFileWarningWithDelegate(this, text("Audio record finished.If you uninstall the app, you will lost "
                                                      "your all data. please export your data before uninstall the app."))) {
            hideLoadingView();
        } else {
            setLoadingViewIndicator(text("File is saved."), false);
            // Held weakly, so that a screen gone within the two seconds is neither kept alive nor
            // closed a second time.
            std::weak_ptr<ViewController> weak = weak_from_this();
            fnd::RunLoop::main().postAfter(2.0, [weak] {
                if (auto self = std::static_pointer_cast<AudioRecorderController>(weak.lock())) self->recordingAudioSuccessfully();
            });
        }
    } else {
        // Every failure says so: the store has already removed the recording, or kept it plain
        // when a read of it failed, for the next login to take in.
        const std::string message = code == SafeBoxCode::kNoSpace ? text("No enough sapce, please clean the cell phone") : "";
        // Only a lack of space has a message of its own; for any other code the title stands
        // alone.
        showAlertViewWithMessage(message, text("Save Audio failed"), nullptr, text("OK"), std::nullopt, 0);
        recordView_->btnBtm().setUserInteractionEnabled(true);
        hideLoadingView();
    }
    // Reached after both outcomes, and the id is zeroed so that it isn't used for a task that has
    // ended.
    endBackgroundTask(bgTask_);
    bgTask_ = 0;
}

void AudioRecorderController::recordingAudioSuccessfully() {
    hideLoadingView();
    // Calls the base version directly: the recording is already stored, so the quit question and
    // the engine reset of this class's own btnRetClick aren't needed.
    BasicViewController::btnRetClick();
}

void AudioRecorderController::resetConfigAfterStopRecord() {
    // The permission withdrawn in viewDidLoad is given back before the start is requested. Several
    // paths come through here, some with no recording made, so the hooks must tolerate repeated
    // calls.
    if (auto& f = engineHooks().setCanStartEngineInBg) f(true);
    if (auto& start = engineHooks().start) start();
}

void AudioRecorderController::btnRetClick() {
    if (audioRecorder_ && audioRecorder_->isRecording()) {
        // The alert is built at the first need and then reused. Recording goes on while the
        // question is open.
        if (!alertSave_)
            alertSave_ = std::make_shared<ui::AlertView>(
                text("Prompt"), text("You will lost your input data if quit, do you really want to quit?"), this,
                text("YES"), std::vector<std::string>{text("NO")});
        alertSave_->show();
        return;
    }
    BasicViewController::btnRetClick();
    resetConfigAfterStopRecord();
}

void AudioRecorderController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
    // The uninstall and quit alerts are recognised by identity, the interruption alert by its tag,
    // as no pointer to it is kept.
    if (&alert == alertUninstall()) {
        BasicViewController::btnRetClick();
    } else if (&alert == alertSave_.get()) {
        // Index 0 is YES; with NO the recording simply continues.
        if (buttonIndex != 0) return;
        // Quit without saving: the recording and its file go.
        std::string path;
        if (audioRecorder_) {
            // Detached before the stop, so that the discarded recording isn't stored. The path is
            // read while the recorder still has its recording, and the file is removed only after
            // the stop.
            audioRecorder_->setDelegate(nullptr);
            path = audioRecorder_->getFilePath();
            audioRecorder_->stopRecording();
        }
        stopTimerMeter();
        resetConfigAfterStopRecord();
        if (!path.empty() && fnd::FileManager::fileExists(path)) fnd::FileManager::removeItem(path);
        ui::Application::sharedApplication().setIdleTimerDisabled(false);
        startAutoLock();
        BasicViewController::btnRetClick();
    } else if (alert.tag() == kInterruptionAlertTag) {
        // Index 0 is "Resume recording"; the other button stops and saves through the normal path.
        if (buttonIndex == 0)
            resumeRecord();
        else
            stopRecording();
    }
}

void AudioRecorderController::pauseRecord() {
    // The meter stops before the input does, so no tick reads the level of a paused recorder.
    stopTimerMeter();
    if (audioRecorder_) audioRecorder_->pauseRecord();
}

void AudioRecorderController::resumeRecord() {
    fireTimerMeter();
    if (audioRecorder_) audioRecorder_->resumeRecord();
}

void AudioRecorderController::beginInterruption() {
    // Only pauses; the recording and its file stay open until the user answers the alert shown
    // after the interruption.
    if (audioRecorder_ && audioRecorder_->isRecording()) pauseRecord();
}

void AudioRecorderController::endInterruptionWithFlags(unsigned) {
    // Only a recording under way is offered to resume or save.
    {
        std::lock_guard g(save_->mu);
        // A recording already being saved can no longer be resumed, so no question is asked.
        if (save_->running) return;
    }
    // A recorder that was never started, or one with no time on it, has nothing to resume or save.
    if (!audioRecorder_ || !recorderUsed_ || audioRecorder_->getCurrentTime() <= 0) return;
    showAlertViewWithMessage(text("Your recording is paused by interruption"), text("Prompt"), this,
                             text("Resume recording"), text("Stop and Save recording"), kInterruptionAlertTag);
}

void AudioRecorderController::inputIsAvailableChanged(bool available) {
    // Only the loss of the input is announced, and a running recording isn't stopped here.
    if (!available) showMicAlert();
}

void AudioRecorderController::startSaveRecordInBackground() {
    // Both the exit notification and saveAndForgetFileKeyOnExit lead here, so the observer is
    // removed on the first call and the flag makes later calls skip it.
    if (observingExit_) {
        fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
        observingExit_ = false;
    }
    stopTimerMeter();
    {
        std::lock_guard g(save_->mu);
        if (save_->running) {
            // The save under way holds its own copy of the key and clears it when it is done.
            save_->clearKeyWhenDone = true;
            ui::Application::sharedApplication().setIdleTimerDisabled(false);
            resetConfigAfterStopRecord();
            return;
        }
    }
    std::optional<std::string> path;
    // Tests the recorded time and not isRecording, so that a recording paused by an interruption
    // is saved as well.
    if (audioRecorder_ && audioRecorder_->getCurrentTime() > 0) {
        // The task below stores the file itself; with the delegate still set, the finish report
        // would store it a second time.
        audioRecorder_->setDelegate(nullptr);
        path = audioRecorder_->getFilePath();
        audioRecorder_->stopRecording();
        ui::Application::sharedApplication().setIdleTimerDisabled(false);
    }
    resetConfigAfterStopRecord();
    const std::int64_t dirId = dirId_;
    // The task captures only the path and the folder id by value, so it can finish after the
    // screen is gone.
    beginBackgroundTaskWithHandler(
        [path, dirId] {
            if (path) saveAudioFile(*path, dirId);
            // Runs after the store's work, which needs the key to encipher the file, and also when
            // there was nothing to save.
            vaultData().setDefaultAudioName(std::nullopt);
        },
        true);
}
