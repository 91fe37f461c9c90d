#pragma once
// The recorder screen: one button starts and stops a voice recording (16-bit PCM, 16 kHz, mono,
// into a CAF file in the vault's audio folder); the level picture and the elapsed time follow it;
// stopping hands the file to the vault store, which enciphers it and adds its record. While the
// screen is open the call-blocking engine's keep-alive sound is stopped.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Device/AudioSession.h"
#include "ZadiviDav/Audio/SafeBoxAudioRecorder.h"
#include "ZadiviDav/Controllers/BasicViewController.h"

namespace fnd {
class Timer;
}
class AudioRecordView;

class AudioRecorderController : public BasicViewController,
                                public SafeBoxAudioRecorderDelegate,
                                public dev::AudioSessionDelegate,
                                public ui::AlertViewDelegate {
public:
    // The call-blocking engine, which the composition root wires in; empty functions do nothing.
    struct EngineHooks {
        std::function<void()> stop;
        std::function<void()> start;
        std::function<void(bool)> setCanStartEngineInBg;
    };
    static EngineHooks& engineHooks();

    static constexpr int kInterruptionAlertTag = 2000;

    AudioRecorderController();
    ~AudioRecorderController() override;
    std::string className() const override { return "AudioRecorderController"; }

    // The recordings folder the store files the recording under.
    void setDirId(std::int64_t dirId) { dirId_ = dirId; }
    // Called (on the saving thread) once a recording was stored, for the list to reload.
    void setOnDataChange(std::function<void()> f) { onDataChange_ = std::move(f); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void btnRecordClick();
    void btnRetClick();
    // The vault exits (it locks, or the application leaves the foreground) during a recording.
    void startSaveRecordInBackground();
    bool saveAndForgetFileKeyOnExit() override {
        startSaveRecordInBackground();
        return true;
    }

    // Seconds as "00:SS", "MM:SS" or "HH:MM:SS" (fraction dropped); none from a day on.
    static std::optional<std::string> getRecordingTime(double seconds);

    AudioRecordView& recordView() const { return *recordView_; }
    SafeBoxAudioRecorder* audioRecorder() const { return audioRecorder_.get(); }
    bool meterRunning() const { return timerMeter_ != nullptr; }

    // SafeBoxAudioRecorderDelegate
    void audioRecorderDidFinishRecording(SafeBoxAudioRecorder& recorder, bool successfully) override;
    void audioRecorderEncodeErrorDidOccur(SafeBoxAudioRecorder&, int) override {}
    // dev::AudioSessionDelegate
    void beginInterruption() override;
    void endInterruptionWithFlags(unsigned flags) override;
    void inputIsAvailableChanged(bool available) override;
    // ui::AlertViewDelegate
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    // What the saving threads share with the screen, which may be gone when they finish.
    struct SaveState {
        std::mutex mu;
        bool running = false;         // from the stop until the store has answered
        bool clearKeyWhenDone = false;  // the vault exited meanwhile
    };

    void startRecordingWithFilePath(const std::string& path);
    void stopRecording();
    void pauseRecord();
    void resumeRecord();
    void fireTimerMeter();
    void stopTimerMeter();
    void updateMeter();
    void updateRecordViewWithStatus(bool recording);
    void saveAudioDoneWithSafeBoxError(int code);
    void recordingAudioSuccessfully();
    void resetConfigAfterStopRecord();
    void setButtonFace(bool recording);
    void showMicAlert();
    // Stores the recording; the saving threads' work, which holds no reference to the screen.
    static int saveAudioFile(const std::string& path, std::int64_t dirId);

    std::shared_ptr<AudioRecordView> recordView_;
    std::shared_ptr<ui::Image> imgBegin_, imgStop_;
    std::unique_ptr<SafeBoxAudioRecorder> audioRecorder_;
    bool recorderUsed_ = false;
    std::shared_ptr<fnd::Timer> timerMeter_;
    std::uint64_t count_ = 0;
    std::int64_t dirId_ = 0;
    std::function<void()> onDataChange_;
    TaskId bgTask_ = 0;
    std::shared_ptr<ui::AlertView> alertSave_;
    std::shared_ptr<SaveState> save_ = std::make_shared<SaveState>();
    bool observingExit_ = false;
};
