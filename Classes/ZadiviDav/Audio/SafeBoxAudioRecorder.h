#pragma once
// The vault's voice recorder over AQRecorder: one channel, level metering on from the start, the
// file kept in the vault's audio folder.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class AQRecorder;
class SafeBoxAudioRecorder;

class SafeBoxAudioRecorderDelegate {
public:
    virtual ~SafeBoxAudioRecorderDelegate() = default;
    // On the thread that stopped the recorder.
    virtual void audioRecorderDidFinishRecording(SafeBoxAudioRecorder& recorder, bool successfully) = 0;
    virtual void audioRecorderEncodeErrorDidOccur(SafeBoxAudioRecorder& recorder, int error) = 0;
};

class SafeBoxAudioRecorder {
public:
    // Level of a channel the engine has no level for (silence).
    static constexpr float kNoLevel = -160.0f;

    SafeBoxAudioRecorder(std::uint32_t formatId, float sampleRate, const std::optional<std::string>& filePath,
                         SafeBoxAudioRecorderDelegate* delegate);
    ~SafeBoxAudioRecorder();

    bool startRecordingWithFilePath(const std::string& path);
    bool startRecording();
    bool isRecording() const;
    void enableMetering();
    float averagePowerForChannel(int channel);
    double getCurrentTime();
    // The audio folder and the engine's file name; empty before a file was given.
    std::string getFilePath() const;
    void pauseRecord();
    void resumeRecord();
    void stopRecording();

    void setDelegate(SafeBoxAudioRecorderDelegate* delegate) { delegate_ = delegate; }
    SafeBoxAudioRecorderDelegate* delegate() const { return delegate_; }

private:
    std::unique_ptr<AQRecorder> aqRecorder_;
    SafeBoxAudioRecorderDelegate* delegate_;
};
