#pragma once
// Records the microphone through an audio input queue into a CAF file: three half-second buffers,
// level metering, pause and resume, and a clock of the audio recorded. Every operation reports a
// failing audio call on standard error and returns normally; only setMetering lets its failure out
// (as CAXException).
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Device/AudioQueue.h"

namespace dev {
class AudioFile;
}

class AQRecorder {
public:
    static constexpr int kNumberRecordBuffers = 3;
    static constexpr double kBufferDurationSeconds = 0.5;

    // A sample rate or channel count of 0 takes the hardware's. With a path the file is created and
    // the buffers queued, ready for start(); without one, only the queue is made.
    AQRecorder(std::uint32_t formatId, double sampleRate, std::uint32_t channels, const std::string& filePath);
    AQRecorder(std::uint32_t formatId, double sampleRate, std::uint32_t channels);
    ~AQRecorder();
    AQRecorder(const AQRecorder&) = delete;
    AQRecorder& operator=(const AQRecorder&) = delete;

    void start();
    void startWithFile(const std::string& filePath);
    // Stops the queue and finishes the file; false when a step failed.
    bool stop();
    bool pause();
    bool resume();
    // Throws CAXException when the queue refuses.
    void setMetering(bool on);
    // The channel's level, or null while metering is off, when the read fails or past the channels.
    const dev::AudioQueueLevelMeterState* levelsForChannel(std::uint32_t index);
    // Seconds recorded; 0 when the queue has no clock.
    double currentTime();

    bool running() const { return running_; }
    // The last path component of the file being recorded, none before a file was given.
    const std::optional<std::string>& fileName() const { return fileName_; }
    const dev::AudioStreamBasicDescription& recordFormat() const { return recordFormat_; }
    // Bytes for `seconds` of the format (0 when the queue cannot say).
    std::uint32_t bufferByteSize(const dev::AudioStreamBasicDescription& format, double seconds);

    // A status as its four characters in quotes when they are all printable, else as a number.
    static std::string formatStatus(std::int32_t status);

private:
    void prepareQueue(std::uint32_t formatId, double sampleRate, std::uint32_t channels);
    void configureFormat(std::uint32_t formatId, double sampleRate, std::uint32_t channels);
    void createFileAndBuffers(const std::string& filePath);
    void copyCookieToFile();
    void inputHandler(dev::AudioQueue& queue, dev::AudioQueueBuffer* buffer, std::uint32_t packets);

    std::optional<std::string> fileName_;
    std::shared_ptr<dev::AudioQueue> queue_;
    dev::AudioQueueBuffer* buffers_[kNumberRecordBuffers] = {};
    std::unique_ptr<dev::AudioFile> recordFile_;
    std::int64_t recordPacket_ = 0;
    dev::AudioStreamBasicDescription recordFormat_;
    std::atomic<bool> running_ = false;
    bool meteringEnabled_ = false;
    bool queueDisposed_ = false;
    std::vector<dev::AudioQueueLevelMeterState> channelLevels_;
};
