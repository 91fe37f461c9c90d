/*
 * Simulates an audio input queue: the client queues buffers, and a task on the main run loop fills
 * the front one from the microphone when its time is up. The filled buffer goes to the client's
 * callback on the queue's own dispatch queue, and the callback usually queues it again. Each
 * queue's state is guarded by its own mutex, which is released before a callback runs or is waited
 * for. Starting and halting change a generation number that makes older tasks harmless. A separate
 * registry holds the simulated failures and weak references to the queues.
 */
#include "Device/AudioQueue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "Device/Microphone.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/RunLoop.h"

namespace dev {

namespace {
struct QueueRegistry {
    // Where both locks are needed, this one is taken before a queue's. The methods therefore ask
    // simulated() before they lock their queue; asking under that lock could deadlock with
    // liveCount().
    std::mutex mu;
    // A status stays in force for every call of its kind until it is cleared, not just for the
    // next one.
    std::map<AudioQueue::Call, OSStatus> failing;
    std::vector<std::weak_ptr<AudioQueue>> queues;
};

QueueRegistry& queueRegistry() {
    static QueueRegistry r;
    return r;
}

OSStatus simulated(AudioQueue::Call call) {
    auto& r = queueRegistry();
    std::lock_guard g(r.mu);
    auto it = r.failing.find(call);
    return it == r.failing.end() ? 0 : it->second;
}

float decibels(double amplitude) {
    // Half of full scale gives 20 * log10(0.5), about -6 dB. Silence is caught before the
    // logarithm, and very faint sound stops at -160.
    return amplitude > 0 ? std::max(-160.0f, float(20 * std::log10(amplitude))) : -160.0f;
}
}  // namespace

struct AudioQueue::State {
    mutable std::mutex mu;
    AudioStreamBasicDescription format;
    InputCallback callback;
    fnd::DispatchQueueRef thread;
    // `buffers` and `storage` own the memory, while `queued` only points into `buffers`. Both are
    // heap blocks behind unique pointers, so a client's pointer stays good when the vectors grow.
    std::vector<std::unique_ptr<AudioQueueBuffer>> buffers;
    std::vector<std::unique_ptr<std::uint8_t[]>> storage;
    // Buffers waiting to be filled, oldest first. One taken off for filling is in the callback's
    // hands until it is enqueued again.
    std::deque<AudioQueueBuffer*> queued;
    bool running = false;
    bool disposed = false;
    bool metering = false;
    bool timeline = false;
    std::vector<AudioQueueLevelMeterState> levels;
    std::int64_t frames = 0;     // frames delivered
    double partial = 0;          // seconds of the buffer under way before the last (re)start
    double segmentStart = 0;     // monotonic time of the last (re)start or delivery
    double period = 0.5;         // seconds of the last buffer filled
    std::uint64_t generation = 0;  // a scheduled tick of an older generation does nothing
    fnd::RunLoop::TaskId tickTask = 0;
};

AudioQueue::AudioQueue(std::unique_ptr<State> s) : s_(std::move(s)) {}

// Cancels the pending tick and calls nobody back; hand-overs still waiting hold weak references
// and find the queue gone.
AudioQueue::~AudioQueue() {
    std::lock_guard g(s_->mu);
    haltLocked();
}

OSStatus AudioQueue::newInput(const AudioStreamBasicDescription& f, InputCallback callback,
                              std::shared_ptr<AudioQueue>& out) {
    if (OSStatus st = simulated(Call::NewInput)) return st;
    const bool pcm16 = f.formatID == kAudioFormatLinearPCM && (f.formatFlags & kAudioFormatFlagIsSignedInteger) &&
                       !(f.formatFlags & kAudioFormatFlagIsFloat) && f.bitsPerChannel == 16;
    // fillLocked writes two bytes for each channel and relies on these checks: stereo must have 4
    // bytes a frame, and the same a packet. The channel count is at least 1, so the divisions by
    // the frame size cannot be by zero.
    if (!pcm16 || !(f.sampleRate > 0) || f.sampleRate > 384000 || f.channelsPerFrame == 0 ||
        f.channelsPerFrame > 8 || f.bytesPerFrame != 2 * f.channelsPerFrame || f.framesPerPacket != 1 ||
        f.bytesPerPacket != f.bytesPerFrame || !callback)
        return kAudioFormatUnsupportedDataFormatError;
    auto s = std::make_unique<State>();
    s->format = f;
    s->callback = std::move(callback);
    s->thread = fnd::DispatchQueue::create("audio.input.queue");
    s->levels.assign(f.channelsPerFrame, AudioQueueLevelMeterState{});
    out = std::make_shared<AudioQueue>(std::move(s));
    auto& r = queueRegistry();
    std::lock_guard g(r.mu);
    // The one place where entries of destroyed queues are dropped, so the list does not grow with
    // every queue ever made.
    std::erase_if(r.queues, [](const std::weak_ptr<AudioQueue>& w) { return w.expired(); });
    r.queues.push_back(out);
    return 0;
}

OSStatus AudioQueue::allocateBuffer(std::uint32_t capacity, AudioQueueBuffer*& out) {
    if (OSStatus st = simulated(Call::AllocateBuffer)) return st;
    std::lock_guard g(s_->mu);
    if (s_->disposed) return kAudioQueueErr_InvalidQueue;
    if (capacity == 0) return kAudioQueueErr_InvalidBuffer;
    auto bytes = std::make_unique<std::uint8_t[]>(capacity);
    auto b = std::make_unique<AudioQueueBuffer>();
    b->audioDataBytesCapacity = capacity;
    b->audioData = bytes.get();
    // The queue keeps ownership: the pointer is good until dispose() or the queue's end, and the
    // client must not free it.
    out = b.get();
    s_->storage.push_back(std::move(bytes));
    s_->buffers.push_back(std::move(b));
    return 0;
}

OSStatus AudioQueue::enqueueBuffer(AudioQueueBuffer* buffer) {
    if (OSStatus st = simulated(Call::EnqueueBuffer)) return st;
    std::lock_guard g(s_->mu);
    if (s_->disposed) return kAudioQueueErr_InvalidQueue;
    // Compares addresses only, so a pointer from elsewhere is refused without being read. A buffer
    // already waiting is refused too, since it would be filled a second time over data the
    // callback may still be reading.
    const bool ours = std::any_of(s_->buffers.begin(), s_->buffers.end(), [&](auto& b) { return b.get() == buffer; });
    if (!ours || std::find(s_->queued.begin(), s_->queued.end(), buffer) != s_->queued.end())
        return kAudioQueueErr_InvalidBuffer;
    buffer->audioDataByteSize = 0;
    s_->queued.push_back(buffer);
    return 0;
}

namespace {
double bufferSeconds(const AudioStreamBasicDescription& f, const AudioQueueBuffer* b) {
    // The integer division counts whole frames: 16001 bytes at 2 a frame hold 8000, which at 16000
    // Hz last 0.5 seconds.
    return double(b->audioDataBytesCapacity / f.bytesPerFrame) / f.sampleRate;
}
}  // namespace

// The next delivery: when the buffer under way is full. With no buffer queued the input waits a
// little and looks again.
void AudioQueue::scheduleLocked(double delay) {
    // The generation is captured as it stands now, so the caller must have raised it first if
    // older ticks are to be void. The task holds the queue weakly and does not prolong its life.
    const std::uint64_t gen = s_->generation;
    std::weak_ptr<AudioQueue> weak = weak_from_this();
    s_->tickTask = fnd::RunLoop::main().postAfter(std::max(delay, 0.0), [weak, gen] {
        if (auto q = weak.lock()) q->tick(gen);
    });
}

OSStatus AudioQueue::start() {
    if (OSStatus st = simulated(Call::Start)) return st;
    if (!Microphone::isAvailable()) return kAudioQueueErr_CannotStart;
    std::lock_guard g(s_->mu);
    if (s_->disposed) return kAudioQueueErr_InvalidQueue;
    // Starting a running queue succeeds without a second tick; two chains of ticks would record at
    // double speed.
    if (s_->running) return 0;
    s_->running = true;
    ++s_->generation;
    s_->segmentStart = fnd::Clock::monotonic();
    // After a pause only the rest of the buffer is waited for: with 0.2 of 0.5 seconds already in,
    // the tick comes in 0.3.
    const double whole = s_->queued.empty() ? s_->period : bufferSeconds(s_->format, s_->queued.front());
    scheduleLocked(whole - s_->partial);
    return 0;
}

void AudioQueue::tick(std::uint64_t generation) {
    // Buffers handed over earlier come back long before the next is due on the phone; on a virtual
    // clock that moves in jumps, wait for them, so that what is recorded never depends on how
    // fast the callback thread happened to run.
    fnd::DispatchQueueRef thread;
    {
        std::lock_guard g(s_->mu);
        if (!s_->running || generation != s_->generation) return;
        if (s_->queued.empty()) thread = s_->thread;
    }
    // Runs without the lock, because the callbacks being waited for take it in enqueueBuffer().
    if (thread) thread->sync([] {});
    std::lock_guard g(s_->mu);
    // Asked again because the queue may have been paused, stopped or restarted while the lock was
    // free.
    if (!s_->running || generation != s_->generation) return;
    // With no buffer given back the input has nowhere to go: that stretch is lost, as on the phone.
    if (s_->queued.empty()) {
        s_->segmentStart = fnd::Clock::monotonic();
        scheduleLocked(s_->period);
        return;
    }
    AudioQueueBuffer* b = s_->queued.front();
    s_->queued.pop_front();
    // Remembered for the times when no buffer is queued: the next tick and the clock then go by
    // the length of the last one.
    s_->period = bufferSeconds(s_->format, b);
    fillLocked(b, s_->period);
    s_->partial = 0;
    s_->segmentStart = fnd::Clock::monotonic();
    // Buffers of one size follow each other at that size; a buffer not yet back counts as such.
    scheduleLocked(s_->queued.empty() ? s_->period : bufferSeconds(s_->format, s_->queued.front()));
}

// Fills `seconds` of the buffer from the microphone, measures it and hands it to the callback.
// Called under the lock, so that stop() finds the hand-over already queued and waits for it.
void AudioQueue::fillLocked(AudioQueueBuffer* b, double seconds) {
    const auto& f = s_->format;
    const std::uint32_t capacityFrames = b->audioDataBytesCapacity / f.bytesPerFrame;
    // A full buffer gives its whole capacity; a stop after 0.2 seconds at 16000 Hz gives 3200
    // frames. The capacity bounds the count, so rounding cannot run past the end.
    const auto frames = std::min<std::uint32_t>(capacityFrames, std::uint32_t(std::lround(seconds * f.sampleRate)));
    std::vector<float> mono(frames);
    // The running frame count goes with the request, so each buffer carries on where the last one
    // ended.
    Microphone::read(f.sampleRate, s_->frames, mono.data(), frames);
    auto* out = static_cast<std::uint8_t*>(b->audioData);
    double sumSquares = 0, peak = 0;
    const bool bigEndian = f.formatFlags & kAudioFormatFlagIsBigEndian;
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Clamping comes before the conversion, as louder input would not fit 16 bits. The result
        // lies in -32767 .. 32767.
        const auto v = std::int16_t(std::lround(std::clamp(mono[i], -1.0f, 1.0f) * 32767.0f));
        const double a = std::abs(double(v)) / 32768.0;
        sumSquares += a * a;
        peak = std::max(peak, a);
        const auto u = std::uint16_t(v);
        // One microphone signal is copied to each channel. The bytes are placed by hand, so the
        // host's own order does not matter: 0x1234 is stored as 34 12, or as 12 34 for big-endian.
        for (std::uint32_t c = 0; c < f.channelsPerFrame; ++c, out += 2) {
            out[0] = std::uint8_t(bigEndian ? u >> 8 : u);
            out[1] = std::uint8_t(bigEndian ? u : u >> 8);
        }
    }
    b->audioDataByteSize = frames * f.bytesPerFrame;
    // With no frames the mean is not computed, which avoids dividing by zero, and both levels read
    // -160.
    const AudioQueueLevelMeterState level{decibels(frames ? std::sqrt(sumSquares / frames) : 0), decibels(peak)};
    std::fill(s_->levels.begin(), s_->levels.end(), level);
    // Taken before the count moves on, so a stamp names the buffer's first frame: with 8000 frames
    // each, 0, then 8000, then 16000.
    const AudioTimeStamp stamp{double(s_->frames)};
    s_->frames += frames;
    handOverLocked(b, stamp, frames);
}

void AudioQueue::handOverLocked(AudioQueueBuffer* b, AudioTimeStamp stamp, std::uint32_t frames) {
    std::weak_ptr<AudioQueue> weak = weak_from_this();
    s_->thread->async([weak, b, stamp, frames] {
        auto q = weak.lock();
        if (!q) return;
        InputCallback cb;
        {
            std::lock_guard g(q->s_->mu);
            // Disposing frees the buffers, so after it `b` must not reach the callback.
            if (q->s_->disposed) return;
            cb = q->s_->callback;
        }
        // Called with the lock released, so the callback can enqueue the buffer or ask the queue
        // for its state.
        cb(*q, b, stamp, frames, nullptr);
    });
}

void AudioQueue::haltLocked() {
    // A second halt must not add the same stretch to `partial` again.
    if (!s_->running) return;
    s_->partial += fnd::Clock::monotonic() - s_->segmentStart;
    s_->running = false;
    // Cancelling removes a tick that still waits; the new generation stops one that has already
    // begun and is waiting for the callback thread.
    ++s_->generation;
    fnd::RunLoop::main().cancel(s_->tickTask);
}

// Keeps the queued buffers and the part already recorded for the next start(). Hand-overs already
// under way still reach the callback.
OSStatus AudioQueue::pause() {
    if (OSStatus st = simulated(Call::Pause)) return st;
    std::lock_guard g(s_->mu);
    if (s_->disposed) return kAudioQueueErr_InvalidQueue;
    haltLocked();
    return 0;
}

// Works on a halted queue too: whatever is still queued goes back to the callback. When it returns
// 0, the hand-overs it made have been waited for.
OSStatus AudioQueue::stop(bool immediate) {
    if (OSStatus st = simulated(Call::Stop)) return st;
    fnd::DispatchQueueRef thread;
    {
        std::lock_guard g(s_->mu);
        if (s_->disposed) return kAudioQueueErr_InvalidQueue;
        // Read before halting, which clears it.
        const bool wasRunning = s_->running;
        haltLocked();
        if (!immediate && wasRunning && !s_->queued.empty()) {
            AudioQueueBuffer* b = s_->queued.front();
            s_->queued.pop_front();
            // The main run loop may be late with its tick, so more time can have passed than the
            // buffer holds; the smaller of the two is recorded.
            fillLocked(b, std::min(s_->partial, bufferSeconds(s_->format, b)));
        }
        s_->partial = 0;
        thread = s_->thread;
    }
    // Every hand-over was queued under the lock: waiting for an empty block waits for them all,
    // and with them for every buffer their callbacks gave back.
    thread->sync([] {});
    {
        // Then each buffer still queued goes back empty, in the order it was queued; none is kept
        // or dropped by chance.
        std::lock_guard g(s_->mu);
        std::deque<AudioQueueBuffer*> back;
        // Taken out as one batch, so a buffer that a callback enqueues again stays queued and is
        // not handed back a second time.
        back.swap(s_->queued);
        for (AudioQueueBuffer* b : back) {
            b->audioDataByteSize = 0;
            handOverLocked(b, AudioTimeStamp{double(s_->frames)}, 0);
        }
    }
    thread->sync([] {});
    return 0;
}

OSStatus AudioQueue::dispose(bool immediate) {
    if (OSStatus st = simulated(Call::Dispose)) return st;
    {
        // The lock is given up before stop(), which takes it itself; the mutex is not recursive.
        std::lock_guard g(s_->mu);
        if (s_->disposed) return kAudioQueueErr_InvalidQueue;
    }
    stop(immediate);
    std::lock_guard g(s_->mu);
    s_->disposed = true;
    // The pointers go before the buffers they point to. From here on, pointers given out by
    // allocateBuffer are invalid.
    s_->queued.clear();
    s_->buffers.clear();
    s_->storage.clear();
    return 0;
}

bool AudioQueue::isRunning() const {
    std::lock_guard g(s_->mu);
    return s_->running;
}

OSStatus AudioQueue::getStreamDescription(AudioStreamBasicDescription& out) const {
    std::lock_guard g(s_->mu);
    if (s_->disposed) return kAudioQueueErr_InvalidQueue;
    out = s_->format;
    return 0;
}

OSStatus AudioQueue::getMaximumOutputPacketSize(std::uint32_t& out) const {
    std::lock_guard g(s_->mu);
    if (s_->disposed) return kAudioQueueErr_InvalidQueue;
    // Linear PCM packets all have one size, so the largest is simply the size of any.
    out = s_->format.bytesPerPacket;
    return 0;
}

OSStatus AudioQueue::getMagicCookieSize(std::uint32_t& out) const {
    std::lock_guard g(s_->mu);
    if (s_->disposed) return kAudioQueueErr_InvalidQueue;
    out = 0;
    return 0;
}

OSStatus AudioQueue::getMagicCookie(void*, std::uint32_t& ioSize) const {
    ioSize = 0;
    return kAudioQueueErr_InvalidProperty;
}

OSStatus AudioQueue::setLevelMetering(bool on) {
    if (OSStatus st = simulated(Call::Metering)) return st;
    std::lock_guard g(s_->mu);
    if (s_->disposed) return kAudioQueueErr_InvalidQueue;
    // Decides only whether levels may be read; they are measured with every filled buffer, so the
    // last ones are there as soon as metering is on.
    s_->metering = on;
    return 0;
}

OSStatus AudioQueue::getCurrentLevelMeterDB(AudioQueueLevelMeterState* out, std::uint32_t channels) const {
    if (OSStatus st = simulated(Call::LevelMeter)) return st;
    std::lock_guard g(s_->mu);
    if (s_->disposed) return kAudioQueueErr_InvalidQueue;
    if (!s_->metering) return kAudioQueueErr_InvalidProperty;
    // Asking a stereo queue for 4 channels fills 2 entries and leaves the other two as they were.
    std::copy_n(s_->levels.begin(), std::min<std::size_t>(channels, s_->levels.size()), out);
    return 0;
}

OSStatus AudioQueue::createTimeline() {
    if (OSStatus st = simulated(Call::Timeline)) return st;
    std::lock_guard g(s_->mu);
    if (s_->disposed) return kAudioQueueErr_InvalidQueue;
    // No clock is made; the flag is what getCurrentTime() asks for before it answers.
    s_->timeline = true;
    return 0;
}

OSStatus AudioQueue::getCurrentTime(AudioTimeStamp& out) const {
    if (OSStatus st = simulated(Call::CurrentTime)) return st;
    std::lock_guard g(s_->mu);
    if (s_->disposed) return kAudioQueueErr_InvalidQueue;
    if (!s_->timeline) return kAudioQueueErr_InvalidProperty;
    // Delivered frames plus the time in the buffer under way: 8000 frames and 0.25 seconds at
    // 16000 Hz give 12000. The cap below stops the clock at the end of that buffer when its tick
    // is late.
    double under = s_->partial + (s_->running ? fnd::Clock::monotonic() - s_->segmentStart : 0);
    // The clock runs on while a buffer is on its way back from the callback.
    under = std::min(under, s_->queued.empty() ? s_->period : bufferSeconds(s_->format, s_->queued.front()));
    // Whole frames, as a sample time counts them.
    out.sampleTime = double(s_->frames + std::llround(std::max(under, 0.0) * s_->format.sampleRate));
    return 0;
}

void AudioQueue::simulateFailure(Call call, OSStatus status) {
    auto& r = queueRegistry();
    std::lock_guard g(r.mu);
    if (status)
        r.failing[call] = status;
    else
        r.failing.erase(call);
}

void AudioQueue::resetSimulation() {
    auto& r = queueRegistry();
    std::lock_guard g(r.mu);
    // Clears the failures only; existing queues go on as they are.
    r.failing.clear();
}

void AudioQueue::interruptAll() {
    std::vector<std::shared_ptr<AudioQueue>> live;
    {
        auto& r = queueRegistry();
        std::lock_guard g(r.mu);
        for (auto& w : r.queues)
            if (auto q = w.lock()) live.push_back(std::move(q));
    }
    // The registry lock is released by now, and the strong references keep the queues alive. Each
    // one halts as if paused, without a callback, so start() can take it up where it stood.
    for (auto& q : live) {
        std::lock_guard g(q->s_->mu);
        q->haltLocked();
    }
}

int AudioQueue::liveCount() {
    auto& r = queueRegistry();
    std::lock_guard g(r.mu);
    int n = 0;
    for (auto& w : r.queues)
        if (auto q = w.lock()) {
            // Takes the queue's lock inside the registry's, the order other code has to keep. A
            // disposed queue that someone still holds is not counted.
            std::lock_guard qg(q->s_->mu);
            n += !q->s_->disposed;
        }
    return n;
}

}  // namespace dev
