// The microphone, input queues, the CAF writer and playing back what they made, on the virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <tuple>

#include "Device/AudioFile.h"
#include "Device/AudioPlayer.h"
#include "Device/AudioQueue.h"
#include "Device/AudioSession.h"
#include "Device/CafFile.h"
#include "Device/MediaAsset.h"
#include "Device/Microphone.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"

using namespace dev;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Describes packed 16-bit integers in the host's byte order. Bytes per frame follow the channel
// count, 2 for mono and 4 for stereo, and a packet is one frame, so packets and frames can be
// counted alike below.
AudioStreamBasicDescription pcm16(double rate = 16000, std::uint32_t channels = 1) {
    AudioStreamBasicDescription f;
    f.sampleRate = rate;
    f.formatID = kAudioFormatLinearPCM;
    f.formatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    f.bitsPerChannel = 16;
    f.bytesPerFrame = f.bytesPerPacket = 2 * channels;
    f.framesPerPacket = 1;
    f.channelsPerFrame = channels;
    return f;
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Reads n bytes, highest first, as CAF header fields are stored. The caller must make sure that at
// + n stays within b.
std::uint64_t be(const Bytes& b, std::size_t at, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | b[at + i];
    return v;
}

// A copy of what one callback was given. The buffer is queued again at once and its contents may
// be overwritten, so size and first sample are taken during the callback, and the pointer serves
// only to tell buffers apart.
struct Delivery {
    std::uint32_t bytes;
    std::uint32_t packets;
    double sampleTime;
    bool onMain;
    std::int16_t first;
    const AudioQueueBuffer* buffer = nullptr;
};

class AudioInput : public testing::Test {
protected:
    // The clock, microphone, queues and session are shared by the whole process, so each test
    // starts them from the same state. The clock goes virtual first, so nothing set up afterwards
    // runs on real time.
    void SetUp() override {
        fnd::Clock::useVirtual(fnd::Date{400000000.0});
        Microphone::simulateSilence();
        AudioQueue::resetSimulation();
        AudioSession::sharedInstance().resetSimulation();
    }
    void TearDown() override {
        // The callback captures this fixture. Members are destroyed in reverse order, so mu and
        // got would go before queue, and the queue has to be ended here while they still exist.
        if (queue) queue->dispose(true);
        // A delegate may be a local of the test body, which is already gone. It must be dropped
        // before the run loop is drained below.
        AudioSession::sharedInstance().setDelegate(nullptr);
        Microphone::simulateSilence();
        fnd::RunLoop::main().runUntilIdle();
        fnd::Clock::useReal();
    }
    // A queue that records every buffer it hands over and gives it back.
    void makeQueue(std::uint32_t bufferBytes = 16000, int buffers = 3) {
        // 16000 bytes are 8000 frames, half a second at 16000 Hz. An ASSERT in here leaves only
        // this helper and not the calling test.
        ASSERT_EQ(AudioQueue::newInput(
                      pcm16(),
                      [this](AudioQueue& q, AudioQueueBuffer* b, const AudioTimeStamp& t, std::uint32_t packets,
                             const AudioStreamPacketDescription*) {
                          std::int16_t first = 0;
                          if (b->audioDataByteSize >= 2) std::memcpy(&first, b->audioData, 2);
                          {
                              // The callback runs on the queue's thread while the test reads got
                              // on its own. The lock ends before enqueueBuffer, so the queue is
                              // never called with mu held.
                              std::lock_guard g(mu);
                              got.push_back({b->audioDataByteSize, packets, t.sampleTime,
                                             fnd::RunLoop::isMainThread(), first, b});
                          }
                          // Giving each buffer straight back keeps the input supplied. It also
                          // happens for the empty buffers handed back by a stop, so after one the
                          // queue still holds them all, in that order.
                          q.enqueueBuffer(b);
                      },
                      queue),
                  0);
        for (int i = 0; i < buffers; ++i) {
            AudioQueueBuffer* b = nullptr;
            ASSERT_EQ(queue->allocateBuffer(bufferBytes, b), 0);
            ASSERT_EQ(queue->enqueueBuffer(b), 0);
            // Kept in queueing order, so tests can name the buffers they expect back.
            allocated.push_back(b);
        }
        ASSERT_EQ(queue->createTimeline(), 0);
    }
    // Moving the clock makes hand-overs due, but the callbacks run on another thread. Waiting for
    // the serial queues to settle lets a test look at the deliveries straight afterwards.
    void advance(double s) {
        fnd::Clock::advance(s);
        ASSERT_TRUE(fnd::DispatchQueue::settleSerialQueues());
    }
    // Returns a copy taken under the lock, so callers can go through it while more buffers arrive.
    std::vector<Delivery> deliveries() {
        std::lock_guard g(mu);
        return got;
    }
    // In frames since the start, not seconds: 12000 means 0.75 s at 16000 Hz.
    double sampleTime() {
        AudioTimeStamp t;
        EXPECT_EQ(queue->getCurrentTime(t), 0);
        return t.sampleTime;
    }

    // Which buffers came back, in order, and how many bytes each held.
    std::vector<std::pair<const AudioQueueBuffer*, std::uint32_t>> handedBack(std::size_t from = 0) {
        std::vector<std::pair<const AudioQueueBuffer*, std::uint32_t>> out;
        auto d = deliveries();
        for (std::size_t i = from; i < d.size(); ++i) out.emplace_back(d[i].buffer, d[i].bytes);
        return out;
    }

    std::shared_ptr<AudioQueue> queue;
    std::vector<AudioQueueBuffer*> allocated;
    std::mutex mu;
    std::vector<Delivery> got;
};

TEST_F(AudioInput, QueueHandsOverABufferEveryHalfSecondOnItsOwnThread) {
    makeQueue();
    ASSERT_EQ(queue->start(), 0);
    // After 0.49 s only 7840 of the 8000 frames are in, so nothing may have been handed over.
    advance(0.49);
    EXPECT_TRUE(deliveries().empty());
    advance(0.01);
    advance(1.0);
    auto d = deliveries();
    ASSERT_EQ(d.size(), 3u);
    for (std::size_t i = 0; i < d.size(); ++i) {
        EXPECT_EQ(d[i].bytes, 16000u);
        EXPECT_EQ(d[i].packets, 8000u);
        // The time stamp is that of the buffer's first frame, not of the moment it was handed
        // over: 0, 8000, 16000.
        EXPECT_EQ(d[i].sampleTime, 8000.0 * double(i));
        EXPECT_FALSE(d[i].onMain);
    }
    // Three buffers given back in turn keep the input going for as long as it runs.
    advance(10);
    // Ten more seconds add 20 half-second buffers to the first 3, far more than the three
    // allocated, so this holds only if buffers are reused.
    EXPECT_EQ(deliveries().size(), 23u);
}

TEST_F(AudioInput, SampleClockCountsTheBufferUnderWayAndNotThePauses) {
    makeQueue();
    ASSERT_EQ(queue->start(), 0);
    advance(0.75);
    // One full buffer of 8000 frames and 4000 of the next, which has not been delivered yet.
    EXPECT_DOUBLE_EQ(sampleTime(), 12000);
    ASSERT_EQ(queue->pause(), 0);
    advance(5);
    EXPECT_DOUBLE_EQ(sampleTime(), 12000);
    EXPECT_EQ(deliveries().size(), 1u);
    // The buffer under way at the pause is full a quarter of a second after the resume.
    ASSERT_EQ(queue->start(), 0);
    advance(0.25);
    EXPECT_EQ(deliveries().size(), 2u);
    // The 4000 frames from before the pause and 4000 after it complete the second buffer. The five
    // paused seconds would have added 80000.
    EXPECT_DOUBLE_EQ(sampleTime(), 16000);
}

TEST_F(AudioInput, LevelMeterFollowsTheMicrophone) {
    makeQueue();
    AudioQueueLevelMeterState level;
    EXPECT_NE(queue->getCurrentLevelMeterDB(&level, 1), 0);  // metering off
    ASSERT_EQ(queue->setLevelMetering(true), 0);
    ASSERT_EQ(queue->getCurrentLevelMeterDB(&level, 1), 0);
    EXPECT_EQ(level.averagePower, -160);  // nothing heard yet
    ASSERT_EQ(queue->start(), 0);
    advance(0.5);
    ASSERT_EQ(queue->getCurrentLevelMeterDB(&level, 1), 0);
    EXPECT_EQ(level.averagePower, -160);
    EXPECT_EQ(level.peakPower, -160);

    Microphone::simulateTone(440);
    // The tone starts just as a buffer ends, so the next one holds nothing but tone: 220 whole
    // periods, which keeps the average free of a cut-off wave.
    advance(0.5);
    ASSERT_EQ(queue->getCurrentLevelMeterDB(&level, 1), 0);
    // A sine at half of full scale: 20 log10(0.5 / sqrt 2) and 20 log10(0.5).
    EXPECT_NEAR(level.averagePower, -9.03, 0.05);
    EXPECT_NEAR(level.peakPower, -6.02, 0.05);
}

// Stop waits for the hand-overs under way and then hands every buffer still queued back empty, in
// the order it was queued, however fast the callback thread ran: the same buffers come back the
// same way every time.
TEST_F(AudioInput, StopHandsEveryBufferBackInOrderAndDisposalEndsTheQueue) {
    makeQueue();
    const auto [b1, b2, b3] = std::tuple(allocated[0], allocated[1], allocated[2]);
    using Back = std::vector<std::pair<const AudioQueueBuffer*, std::uint32_t>>;
    ASSERT_EQ(queue->start(), 0);
    // The clock is moved directly, without the wait in advance(), so the callbacks may still be
    // pending when stop is called. That is the race this test is about.
    fnd::Clock::advance(1.0);  // two hand-overs
    // Once stop returns, everything must already be in got, as there is no settling before the
    // next check.
    ASSERT_EQ(queue->stop(true), 0);
    // b1 and b2 full; then b3 and the two the callback gave back, empty.
    EXPECT_EQ(handedBack(), (Back{{b1, 16000}, {b2, 16000}, {b3, 0}, {b1, 0}, {b2, 0}}));
    advance(2);
    EXPECT_EQ(deliveries().size(), 5u);
    EXPECT_FALSE(queue->isRunning());

    // Not immediate: the part under way comes out first, then the rest empty.
    ASSERT_EQ(queue->start(), 0);
    advance(0.25);
    ASSERT_EQ(queue->stop(false), 0);
    // The first stop left the queue as b3, b1, b2. A quarter of a second fills b3 with 4000
    // frames, 8000 bytes. The callback queues it again behind b2, so it comes back a second time,
    // empty.
    EXPECT_EQ(handedBack(5), (Back{{b3, 8000}, {b1, 0}, {b2, 0}, {b3, 0}}));

    ASSERT_EQ(queue->dispose(true), 0);
    AudioQueueBuffer* b = nullptr;
    // After disposal the object still exists and must answer every call with an error, a second
    // disposal included.
    EXPECT_EQ(queue->start(), kAudioQueueErr_InvalidQueue);
    EXPECT_EQ(queue->allocateBuffer(100, b), kAudioQueueErr_InvalidQueue);
    EXPECT_EQ(queue->dispose(true), kAudioQueueErr_InvalidQueue);
    queue.reset();
}

TEST_F(AudioInput, QueueTakesOnlySixteenBitIntegers) {
    struct Case {
        const char* what;
        std::function<void(AudioStreamBasicDescription&)> change;
    } cases[] = {
        {"floats", [](auto& f) { f.formatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked; }},
        {"8 bits", [](auto& f) { f.bitsPerChannel = 8; }},
        {"another format", [](auto& f) { f.formatID = fourCharCode("aac "); }},
        {"no rate", [](auto& f) { f.sampleRate = 0; }},
        {"no channels", [](auto& f) { f.channelsPerFrame = 0; }},
        {"frame size not matching", [](auto& f) { f.bytesPerFrame = 4; }},
    };
    // Each case spoils one property of a format that is otherwise accepted, so the refusal can
    // only come from that property. In the last one, 4 bytes a frame contradict one channel of 16
    // bits.
    for (auto& c : cases) {
        auto f = pcm16();
        c.change(f);
        std::shared_ptr<AudioQueue> q;
        EXPECT_EQ(AudioQueue::newInput(f, [](AudioQueue&, AudioQueueBuffer*, const AudioTimeStamp&, std::uint32_t, const AudioStreamPacketDescription*) {}, q), kAudioFormatUnsupportedDataFormatError) << c.what;
        EXPECT_FALSE(q) << c.what;
    }
}

TEST_F(AudioInput, NoMicrophoneNoStartAndAnInterruptionPausesTheInput) {
    struct Listener : AudioSessionDelegate {
        std::vector<std::string> heard;
        void beginInterruption() override { heard.push_back("begin"); }
        void endInterruptionWithFlags(unsigned flags) override { heard.push_back("end " + std::to_string(flags)); }
        void inputIsAvailableChanged(bool on) override { heard.push_back(on ? "input" : "no input"); }
    } listener;
    auto& session = AudioSession::sharedInstance();
    // Set before the microphone is taken away, so the listener hears that change too.
    session.setDelegate(&listener);
    makeQueue();

    Microphone::simulateNone();
    EXPECT_FALSE(session.inputIsAvailable());
    EXPECT_EQ(session.currentHardwareInputNumberOfChannels(), 0u);
    // The queue already has its buffers, so the missing microphone is what keeps it from starting.
    // The same queue starts once a tone is there.
    EXPECT_EQ(queue->start(), kAudioQueueErr_CannotStart);
    Microphone::simulateTone(1000);
    EXPECT_TRUE(session.inputIsAvailable());
    ASSERT_EQ(queue->start(), 0);

    session.simulateInterruptionBegin();
    EXPECT_FALSE(queue->isRunning());
    session.simulateInterruptionEnd();
    // Lets anything posted to the main run loop arrive before the list is compared, so late or
    // doubled calls are noticed as well.
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"no input", "input", "begin", "end 1"}));
    EXPECT_FALSE(queue->isRunning());  // resuming is the app's business
}

TEST_F(AudioInput, MicrophoneMixesAFileToMonoAndResamplesIt) {
    // 8000 Hz stereo, four frames: the left and right channels are averaged, and at 16000 Hz every
    // other sample lies between two of the file's.
    Bytes wav;
    auto le = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) wav.push_back(std::uint8_t(v >> (8 * i)));
    };
    const std::int16_t frames[4][2] = {{16384, 0}, {16384, 16384}, {-16384, -16384}, {0, 0}};
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    // 36 bytes of headers after the RIFF size and 16 bytes of samples: four frames of two 2-byte
    // channels.
    le(36 + 16, 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    le(16, 4), le(1, 2), le(2, 2), le(8000, 4), le(8000 * 4, 4), le(4, 2), le(16, 2);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    le(16, 4);
    for (auto& f : frames) le(std::uint16_t(f[0]), 2), le(std::uint16_t(f[1]), 2);
    const std::string path = fnd::Sandbox::root() + "/voice.wav";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the microphone opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));

    std::string error;
    ASSERT_TRUE(Microphone::simulateFile(path, error)) << error;
    float out[10];
    Microphone::read(16000, 0, out, 10);
    // Averaging gives 0.25, 0.5, -0.5 and 0 at 8000 Hz. Doubling the rate puts midpoints between
    // them, such as (0.25 + 0.5) / 2 = 0.375 and (0.5 - 0.5) / 2 = 0. Past the end of the file
    // there is silence.
    const float want[10] = {0.25f, 0.375f, 0.5f, 0.0f, -0.5f, -0.25f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(out[i], want[i], 1e-3) << i;

    EXPECT_FALSE(Microphone::simulateFile(fnd::Sandbox::root() + "/none.wav", error));
    // A file that can't be read leaves the earlier source in place.
    EXPECT_EQ(Microphone::source(), Microphone::Source::File);
}

TEST_F(AudioInput, CafWriterKeepsTheDataSizeCurrentAndStatesItsByteOrder) {
    const std::string path = fnd::Sandbox::root() + "/r.caf";
    std::unique_ptr<AudioFile> file;
    ASSERT_EQ(AudioFile::createWithPath(path, kAudioFileCAFType, pcm16(), file), 0);
    Bytes b = readFile(path);
    // The file header (8), the description chunk (44), the data chunk's header (12) and the edit
    // count (4) are on disk before any sample is written.
    ASSERT_EQ(b.size(), 68u);
    EXPECT_EQ(be(b, 32, 4), 2u);  // little-endian integers, whatever the stream's 12 would say
    EXPECT_EQ(be(b, 56, 8), 4u);  // the edit count alone

    std::vector<std::int16_t> samples(8000, 0x0102);
    for (int i = 0; i < 2; ++i) {
        std::uint32_t packets = 8000;
        // The second argument is the first packet's position in the file, so the second round
        // continues at 8000. The packet count goes in as the number offered and comes out as the
        // number written.
        ASSERT_EQ(file->writePackets(16000, 8000 * i, packets, samples.data()), 0);
        EXPECT_EQ(packets, 8000u);
        b = readFile(path);  // whole after every write, without closing
        EXPECT_EQ(be(b, 56, 8), 4u + 16000u * (i + 1));
        caf::File parsed;
        std::string error;
        ASSERT_TRUE(caf::read(b.data(), b.size(), parsed, error)) << error;
        // The reader leaves the 4-byte edit count out, unlike the size field in the file checked
        // above.
        EXPECT_EQ(parsed.audioSize, 16000u * (i + 1));
    }
    EXPECT_EQ(b[68], 0x02);  // samples as the stream gave them, low byte first
    EXPECT_DOUBLE_EQ(MediaAsset(path).duration(), 1.0);
    std::uint32_t packets = 10;
    // 16000 packets are written, so the next free position is 16000. Starting at 16001 would leave
    // a gap, and the refusal sets the count to 0.
    EXPECT_EQ(file->writePackets(20, 16001, packets, samples.data()), kAudioFileInvalidPacketOffsetError);
    EXPECT_EQ(packets, 0u);
    ASSERT_EQ(file->close(), 0);
    EXPECT_EQ(file->writePackets(20, 0, packets, samples.data()), kAudioFileNotOpenError);

    // Other streams: the file's flags follow their byte order and kind.
    auto bigEndian = pcm16();
    bigEndian.formatFlags |= kAudioFormatFlagIsBigEndian;
    auto floats = pcm16();
    floats.formatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
    floats.bitsPerChannel = 32;
    floats.bytesPerFrame = floats.bytesPerPacket = 4;
    EXPECT_EQ(AudioFile::cafFormatFlags(bigEndian), 0u);
    // 1 for float and 2 for little-endian. The big-endian integers above have neither bit, hence
    // 0.
    EXPECT_EQ(AudioFile::cafFormatFlags(floats), 3u);

    EXPECT_EQ(AudioFile::createWithPath(fnd::Sandbox::root() + "/no/such/dir/r.caf", kAudioFileCAFType, pcm16(), file),
              kAudioFileUnspecifiedError);
    EXPECT_EQ(AudioFile::createWithPath(path, fourCharCode("WAVE"), pcm16(), file), kAudioFileUnsupportedFileTypeError);
}

TEST_F(AudioInput, PlayerPlaysARecordingWithItsPositionAndTellsTheEnd) {
    const std::string path = fnd::Sandbox::root() + "/r.caf";
    {
        // The writer lives only in this block, so the file is finished with before the player
        // opens it.
        std::unique_ptr<AudioFile> file;
        ASSERT_EQ(AudioFile::createWithPath(path, kAudioFileCAFType, pcm16(), file), 0);
        std::vector<std::int16_t> samples(32000, 1000);
        std::uint32_t packets = 32000;
        ASSERT_EQ(file->writePackets(64000, 0, packets, samples.data()), 0);
    }
    struct Ends : AudioPlayerDelegate {
        int finished = 0;
        // Counts only ends reported as successful. The object is declared before the player and so
        // outlives it.
        void audioPlayerDidFinishPlaying(AudioPlayer&, bool ok) override { finished += ok; }
    } ends;
    auto player = AudioPlayer::create(path);
    ASSERT_TRUE(player);
    player->setDelegate(&ends);
    EXPECT_DOUBLE_EQ(player->duration(), 2.0);
    ASSERT_TRUE(player->play());
    fnd::Clock::advance(0.5);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);
    player->pause();
    fnd::Clock::advance(3);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);
    EXPECT_EQ(ends.finished, 0);
    // Moved while paused; the next play must go on from here. With 2 s in all, 0.4 s leads to 1.9
    // and another 0.1 s to the end.
    player->setCurrentTime(1.5);
    player->play();
    fnd::Clock::advance(0.4);
    EXPECT_EQ(ends.finished, 0);
    fnd::Clock::advance(0.1);
    EXPECT_EQ(ends.finished, 1);
    EXPECT_FALSE(player->isPlaying());
    // Playing to the end rewinds, so the play below starts from the beginning.
    EXPECT_DOUBLE_EQ(player->currentTime(), 0);

    // Stopping is not an end.
    player->play();
    fnd::Clock::advance(1);
    player->stop();
    // Well past the second that was left when it stopped, so an end still scheduled from before
    // would be counted here.
    fnd::Clock::advance(5);
    EXPECT_EQ(ends.finished, 1);
}

// An hour and more of recording is larger than any sound the player decodes whole; its header
// alone says how long it plays.
TEST_F(AudioInput, PlayerTakesALongRecordingFromItsHeader) {
    const std::string path = fnd::Sandbox::root() + "/long.caf";
    {
        std::unique_ptr<AudioFile> file;
        ASSERT_EQ(AudioFile::createWithPath(path, kAudioFileCAFType, pcm16(), file), 0);
    }
    // 4000 s of samples (128,000,000 bytes), as a sparse file: the data size set, the length grown.
    const std::uint64_t bytes = 128000000;
    {
        // Opened for both reading and writing because output alone would truncate the file and
        // lose the header just written.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // The data chunk's size field is at 56, big-endian, and includes the 4-byte edit count:
        // 128,000,004.
        f.seekp(56);
        for (int i = 7; i >= 0; --i) f.put(char(std::uint8_t((bytes + 4) >> (8 * i))));
    }
    // Runs after the block above has closed the stream, so the new size is already written. The
    // length must cover the 68 header bytes as well, or the data would fall short of what its size
    // claims.
    std::filesystem::resize_file(path, 68 + bytes);
    auto player = AudioPlayer::create(path);
    ASSERT_TRUE(player);
    // 128,000,000 bytes at 2 bytes a frame are 64,000,000 frames, which last 4000 s at 16000 Hz.
    EXPECT_DOUBLE_EQ(player->duration(), 4000.0);
}

}  // namespace
