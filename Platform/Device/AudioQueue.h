#pragma once
// Audio input queues, simulated over the microphone stand-in. A queue records 16-bit signed
// linear PCM: each enqueued buffer is filled from the microphone in turn, one buffer's worth of
// time after the previous one (on the process clock, so a virtual clock gets a 0.5 s buffer per
// 0.5 s it moves), and handed to the input callback on the queue's own thread. The queue measures
// the level of every buffer it fills, keeps a sample-time clock that pauses do not move, and stops
// when the audio session is interrupted. Calls answer with a status, 0 for success; tests make any
// call fail with a status of their choosing.
#include <cstdint>
#include <functional>
#include <memory>

namespace dev {

using OSStatus = std::int32_t;

constexpr std::uint32_t fourCharCode(const char (&s)[5]) {
    return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
           std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint32_t(std::uint8_t(s[3]));
}

constexpr std::uint32_t kAudioFormatLinearPCM = fourCharCode("lpcm");
constexpr std::uint32_t kAudioFormatFlagIsFloat = 1u << 0;
constexpr std::uint32_t kAudioFormatFlagIsBigEndian = 1u << 1;
constexpr std::uint32_t kAudioFormatFlagIsSignedInteger = 1u << 2;
constexpr std::uint32_t kAudioFormatFlagIsPacked = 1u << 3;

// Statuses of this stand-in.
constexpr OSStatus kAudioFormatUnsupportedDataFormatError = OSStatus(fourCharCode("fmt?"));
constexpr OSStatus kAudioQueueErr_InvalidBuffer = -66687;
constexpr OSStatus kAudioQueueErr_InvalidQueue = -66684;  // used after disposal
constexpr OSStatus kAudioQueueErr_CannotStart = -66681;   // no input device
constexpr OSStatus kAudioQueueErr_InvalidProperty = -66680;

// The stream description, laid out as the platform's 40 bytes.
struct AudioStreamBasicDescription {
    double sampleRate = 0;
    std::uint32_t formatID = 0;
    std::uint32_t formatFlags = 0;
    std::uint32_t bytesPerPacket = 0;
    std::uint32_t framesPerPacket = 0;
    std::uint32_t bytesPerFrame = 0;
    std::uint32_t channelsPerFrame = 0;
    std::uint32_t bitsPerChannel = 0;
    std::uint32_t reserved = 0;
};
static_assert(sizeof(AudioStreamBasicDescription) == 40);

struct AudioStreamPacketDescription {
    std::int64_t startOffset = 0;
    std::uint32_t variableFramesInPacket = 0;
    std::uint32_t dataByteSize = 0;
};

// Decibels of full scale: 0 is the loudest, -160 silence.
struct AudioQueueLevelMeterState {
    float averagePower = -160;
    float peakPower = -160;
};

struct AudioTimeStamp {
    double sampleTime = 0;
};

struct AudioQueueBuffer {
    std::uint32_t audioDataBytesCapacity = 0;
    void* audioData = nullptr;
    std::uint32_t audioDataByteSize = 0;
};

class AudioQueue : public std::enable_shared_from_this<AudioQueue> {
public:
    // Runs on the queue's thread for each filled buffer, with the sample time of its first frame
    // and its packet count; constant-size formats have no packet descriptions (null). It must not
    // wait for the main thread: the next delivery there waits for it.
    using InputCallback = std::function<void(AudioQueue& queue, AudioQueueBuffer* buffer, const AudioTimeStamp& start,
                                             std::uint32_t packets, const AudioStreamPacketDescription* descriptions)>;

    // Packed 16-bit signed integers, any rate and channel count; else the format error.
    static OSStatus newInput(const AudioStreamBasicDescription& format, InputCallback callback,
                             std::shared_ptr<AudioQueue>& out);
    ~AudioQueue();

    // The buffer belongs to the queue and goes with its disposal.
    OSStatus allocateBuffer(std::uint32_t capacity, AudioQueueBuffer*& out);
    OSStatus enqueueBuffer(AudioQueueBuffer* buffer);

    // start also resumes a paused queue; the buffer under way when it was paused goes on filling.
    OSStatus start();
    OSStatus pause();
    // Stops filling; once it returns, no callback is running or will run. With `immediate` false
    // the part of the buffer under way is delivered first. Then every buffer still queued is
    // handed back empty (no packets), in the order it was queued; what the callbacks enqueue
    // meanwhile stays queued for the next start.
    OSStatus stop(bool immediate);
    // Stops and frees the buffers; every later call answers kAudioQueueErr_InvalidQueue.
    OSStatus dispose(bool immediate);
    bool isRunning() const;

    OSStatus getStreamDescription(AudioStreamBasicDescription& out) const;
    OSStatus getMaximumOutputPacketSize(std::uint32_t& out) const;
    // Linear PCM has no magic cookie: size 0.
    OSStatus getMagicCookieSize(std::uint32_t& out) const;
    OSStatus getMagicCookie(void* out, std::uint32_t& ioSize) const;

    OSStatus setLevelMetering(bool on);
    // The levels of the last buffer filled, one record per channel (at most `channels`); -160 before
    // the first. Fails while metering is off.
    OSStatus getCurrentLevelMeterDB(AudioQueueLevelMeterState* out, std::uint32_t channels) const;

    OSStatus createTimeline();
    // Frames recorded since the queue was made, the buffer under way included; needs the timeline.
    OSStatus getCurrentTime(AudioTimeStamp& out) const;

    // Simulation. A failing call answers `status` (0 makes it succeed again) without any effect.
    enum class Call { NewInput, AllocateBuffer, EnqueueBuffer, Start, Pause, Stop, Dispose, Metering, LevelMeter,
                      Timeline, CurrentTime };
    static void simulateFailure(Call call, OSStatus status);
    static void resetSimulation();
    // The audio session was interrupted: every running queue pauses.
    static void interruptAll();
    static int liveCount();

    struct State;
    explicit AudioQueue(std::unique_ptr<State> s);

private:
    std::unique_ptr<State> s_;
    void scheduleLocked(double delay);
    void tick(std::uint64_t generation);
    void fillLocked(AudioQueueBuffer* buffer, double seconds);
    // Queues the callback for the buffer on the queue's thread.
    void handOverLocked(AudioQueueBuffer* buffer, AudioTimeStamp start, std::uint32_t frames);
    void haltLocked();
};

}  // namespace dev
