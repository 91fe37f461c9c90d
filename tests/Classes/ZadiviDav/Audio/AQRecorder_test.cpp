// The recorder engine over the simulated microphone and input queue, on the virtual clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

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
#include "ZadiviDav/Audio/AQRecorder.h"
#include "ZadiviDav/Audio/CAXException.h"
#include "ZadiviDav/Audio/SafeBoxAudioRecorder.h"

namespace {

using dev::kAudioFormatLinearPCM;

// Each test starts with a virtual clock, a steady tone at the microphone and no simulated
// failures, so the recorded byte counts follow from the time advanced.
class AQRecorderTest : public testing::Test {
protected:
    void SetUp() override {
        fnd::Clock::useVirtual(fnd::Date{400000000.0});
        dev::Microphone::simulateTone(440);
        dev::AudioQueue::resetSimulation();
        dev::AudioSession::sharedInstance().resetSimulation();
    }
    void TearDown() override {
        dev::AudioQueue::resetSimulation();
        dev::Microphone::simulateSilence();
        // Work still queued on the main loop is run while the virtual clock is in place, before
        // the real one comes back.
        fnd::RunLoop::main().runUntilIdle();
        fnd::Clock::useReal();
    }
    // Moving the clock alone isn't enough: the serial queues must finish their work before file
    // sizes or levels are read.
    static void advance(double s) {
        fnd::Clock::advance(s);
        ASSERT_TRUE(fnd::DispatchQueue::settleSerialQueues());
    }
    static std::string path(const char* name) { return fnd::Sandbox::root() + "/" + name; }
    // The CAF's parsed view and its sample bytes.
    static std::size_t audioBytes(const std::string& file) {
        // Returns the size of the audio part alone, without the container's headers, so it can be
        // compared with samples times bytes. A parse error fails the test with its text, but the
        // helper still returns.
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), {});
        dev::caf::File caf;
        std::string error;
        EXPECT_TRUE(dev::caf::read(b.data(), b.size(), caf, error)) << error;
        return caf.audioSize;
    }
};

TEST_F(AQRecorderTest, VaultFormatHasHalfSecondBuffersOfSixteenThousandBytes) {
    AQRecorder r(kAudioFormatLinearPCM, 16000, 1);
    const auto& f = r.recordFormat();
    EXPECT_EQ(f.formatID, kAudioFormatLinearPCM);
    EXPECT_EQ(f.formatFlags, 12u);
    EXPECT_EQ(f.bitsPerChannel, 16u);
    EXPECT_EQ(f.bytesPerPacket, 2u);
    EXPECT_EQ(f.bytesPerFrame, 2u);
    EXPECT_EQ(f.framesPerPacket, 1u);
    // 16000 frames a second for 0.5 s at 2 bytes each make 16000 bytes.
    EXPECT_EQ(r.bufferByteSize(f, 0.5), 16000u);
    EXPECT_FALSE(r.fileName());

    // Variable-size packets: the queue's largest packet, at least one packet.
    auto vbr = f;
    // Zero bytes per packet marks the size as variable. Half a second holds 16000 * 0.5 / 1024 =
    // 7.8 packets, cut to 7, times the queue's largest packet of 2 bytes. For 0.01 s the count
    // would be 0 and is raised to 1.
    vbr.bytesPerFrame = vbr.bytesPerPacket = 0;
    vbr.framesPerPacket = 1024;
    EXPECT_EQ(r.bufferByteSize(vbr, 0.5), 7u * 2);
    EXPECT_EQ(r.bufferByteSize(vbr, 0.01), 1u * 2);

    // 0 takes the hardware's rate and channels.
    dev::AudioSession::sharedInstance().simulateHardwareSampleRate(22050);
    // The hardware rate has to be simulated before this line, because the constructor is what
    // reads it.
    AQRecorder hw(kAudioFormatLinearPCM, 0, 0);
    EXPECT_EQ(hw.recordFormat().sampleRate, 22050);
    EXPECT_EQ(hw.recordFormat().channelsPerFrame, 1u);
}

TEST_F(AQRecorderTest, ThreeSecondsOfToneMakeNinetySixThousandBytes) {
    AQRecorder r(kAudioFormatLinearPCM, 16000, 1);
    const std::string file = path("take.caf");
    r.startWithFile(file);
    ASSERT_TRUE(r.running());
    EXPECT_EQ(r.fileName(), "take.caf");
    // At 1.25 s two half-second buffers are full and written, 2 * 16000 bytes; the third is half
    // full. The recorder's clock counts it already, the file doesn't.
    advance(1.25);
    EXPECT_DOUBLE_EQ(r.currentTime(), 1.25);
    EXPECT_EQ(audioBytes(file), 32000u);  // the whole buffers so far, readable while recording
    // Brings the total to 3 s, exactly six buffers, so the stop has no partly filled buffer to
    // deal with.
    advance(1.75);
    ASSERT_TRUE(r.stop());
    EXPECT_FALSE(r.running());
    EXPECT_EQ(audioBytes(file), 96000u);
    EXPECT_DOUBLE_EQ(dev::MediaAsset(file).duration(), 3.0);
    // The queue went with the stop: its clock with it, and a second stop fails.
    EXPECT_EQ(r.currentTime(), 0.0);
    EXPECT_FALSE(r.stop());
}

TEST_F(AQRecorderTest, PauseKeepsTheFileAndTheClockStill) {
    // Giving the path to the constructor only names the file; recording waits for start().
    AQRecorder r(kAudioFormatLinearPCM, 16000, 1, path("p.caf"));
    EXPECT_EQ(r.fileName(), "p.caf");
    EXPECT_FALSE(r.running());
    r.start();
    ASSERT_TRUE(r.running());
    advance(1.0);
    ASSERT_TRUE(r.pause());
    EXPECT_FALSE(r.running());
    // The ten paused seconds count neither in the recorder's time nor in the file: two recorded
    // seconds give 2 * 32000 bytes.
    advance(10);
    EXPECT_DOUBLE_EQ(r.currentTime(), 1.0);
    ASSERT_TRUE(r.resume());
    advance(1.0);
    EXPECT_DOUBLE_EQ(r.currentTime(), 2.0);
    ASSERT_TRUE(r.stop());
    EXPECT_EQ(audioBytes(path("p.caf")), 64000u);
}

TEST_F(AQRecorderTest, SecondFileOfOneRecorderStartsAtItsOwnFirstPacket) {
    AQRecorder r(kAudioFormatLinearPCM, 16000, 1);
    r.startWithFile(path("a.caf"));
    advance(1.0);
    ASSERT_TRUE(r.pause());
    // The first recording is only paused, not stopped, when the second begins. The packet position
    // must start again at 0, or the half second in b.caf would be placed after the 16000 packets
    // of a.caf.
    r.startWithFile(path("b.caf"));
    ASSERT_TRUE(r.running());
    advance(0.5);
    ASSERT_TRUE(r.stop());
    EXPECT_EQ(audioBytes(path("b.caf")), 16000u);
}

TEST_F(AQRecorderTest, LevelsOnlyWhileMeteringAndForChannelsThereAre) {
    AQRecorder r(kAudioFormatLinearPCM, 16000, 1);
    r.startWithFile(path("m.caf"));
    advance(0.5);
    EXPECT_EQ(r.levelsForChannel(0), nullptr);  // metering off
    r.setMetering(true);
    // Levels come back as a pointer, null when metering is off or the channel doesn't exist. With
    // one channel, index 0 is the only valid one.
    const auto* level = r.levelsForChannel(0);
    ASSERT_NE(level, nullptr);
    EXPECT_NEAR(level->averagePower, -9.03, 0.05);
    EXPECT_EQ(r.levelsForChannel(1), nullptr);  // index == channel count
    dev::Microphone::simulateSilence();
    advance(0.5);
    // The level is asked for again rather than read through the old pointer, and only after
    // another half second of silence has been recorded.
    EXPECT_EQ(r.levelsForChannel(0)->averagePower, -160);
    r.setMetering(false);
    EXPECT_EQ(r.levelsForChannel(0), nullptr);
    r.stop();
}

TEST_F(AQRecorderTest, StatusTexts) {
    // Four printable characters win over the other forms, so 'lpcm' is quoted although its number
    // is large. Other values stay decimal up to 199999 on either side of zero and turn to hex from
    // 200000 on; -200000 then shows its 32-bit two's complement, 0xfffcf2c0.
    const struct {
        std::int32_t status;
        const char* text;
    } cases[] = {
        {std::int32_t(dev::fourCharCode("lpcm")), "'lpcm'"},
        {std::int32_t(dev::fourCharCode("fmt?")), "'fmt?'"},
        {-50, "-50"},
        {0, "0"},
        {-199999, "-199999"},
        {199999, "199999"},
        {-200000, "0xfffcf2c0"},
        {200000, "0x30d40"},
    };
    for (const auto& c : cases) EXPECT_EQ(AQRecorder::formatStatus(c.status), c.text) << c.status;
}

TEST_F(AQRecorderTest, ExceptionKeepsAtMost255BytesOfItsOperation) {
    // Offsets into the 300 characters give the lengths around the limit: 300 is cut to 255, 300 -
    // 45 = 255 just fits, and 300 - 46 = 254 stays whole. A null operation reads back as an empty
    // string.
    const std::string long300(300, 'x');
    const struct {
        const char* operation;
        std::size_t length;
    } cases[] = {{long300.c_str(), 255}, {long300.c_str() + 45, 255}, {long300.c_str() + 46, 254}, {"", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        CAXException e(c.operation, -50);
        EXPECT_EQ(std::strlen(e.operation()), c.length);
        EXPECT_EQ(e.status(), -50);
    }
}

// Each failing audio call is caught and reported where it happens; the recorder ends idle.
TEST_F(AQRecorderTest, FailingCallsAreReportedAndLeaveTheRecorderIdle) {
    using Call = dev::AudioQueue::Call;
    const struct {
        Call call;
        const char* operation;
    } cases[] = {
        {Call::Start, "AudioQueueStart failed"},
        {Call::AllocateBuffer, "AudioQueueAllocateBuffer failed"},
        {Call::EnqueueBuffer, "AudioQueueEnqueueBuffer failed"},
    };
    for (const auto& c : cases) {
        // A new recorder is built for each case before the failure is set, so the failing call is
        // met in startWithFile and not in the constructor.
        AQRecorder r(kAudioFormatLinearPCM, 16000, 1);
        dev::AudioQueue::simulateFailure(c.call, -50);
        testing::internal::CaptureStderr();
        r.startWithFile(path("f.caf"));
        const std::string err = testing::internal::GetCapturedStderr();
        dev::AudioQueue::resetSimulation();
        EXPECT_FALSE(r.running()) << c.operation;
        // The failure leaves two traces: one when the exception is thrown, with the status first,
        // and one where it is caught, with the status in brackets.
        EXPECT_NE(err.find(std::string("about to throw -50: ") + c.operation), std::string::npos) << err;
        EXPECT_NE(err.find(std::string("Error: ") + c.operation + " (-50)"), std::string::npos) << err;
    }

    // Construction without a queue: later calls report and answer false.
    dev::AudioQueue::simulateFailure(Call::NewInput, -50);
    // Capturing starts before the constructor because the queue error is reported there and not by
    // the later calls.
    testing::internal::CaptureStderr();
    AQRecorder broken(kAudioFormatLinearPCM, 16000, 1);
    // The simulated failure is lifted here, so the false answers below come from the missing queue
    // and not from further injected errors.
    dev::AudioQueue::resetSimulation();
    EXPECT_FALSE(broken.pause());
    EXPECT_FALSE(broken.resume());
    EXPECT_FALSE(broken.stop());
    broken.start();
    EXPECT_FALSE(broken.running());
    EXPECT_EQ(broken.currentTime(), 0.0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: AudioQueueNewInput failed (-50)"), std::string::npos);

    // The metering switch lets its failure out; the vault's recorder catches it and records on.
    AQRecorder r(kAudioFormatLinearPCM, 16000, 1);
    dev::AudioQueue::simulateFailure(Call::Metering, -50);
    // A caller of setMetering has to be ready to catch this exception, unlike with start and stop,
    // which report their failures themselves.
    EXPECT_THROW(r.setMetering(true), CAXException);
    testing::internal::CaptureStderr();
    SafeBoxAudioRecorder vaultRecorder(kAudioFormatLinearPCM, 16000, std::nullopt, nullptr);
    // Starting answers true although metering failed on the way: the recording matters more than
    // its level display.
    EXPECT_TRUE(vaultRecorder.startRecordingWithFilePath(path("v.caf")));
    dev::AudioQueue::resetSimulation();
    advance(0.5);
    // Metering stays off even after the simulation is reset, so channel 0 has no level, just like
    // channel 3, which the recording doesn't have.
    EXPECT_EQ(vaultRecorder.averagePowerForChannel(0), SafeBoxAudioRecorder::kNoLevel);
    EXPECT_EQ(vaultRecorder.averagePowerForChannel(3), SafeBoxAudioRecorder::kNoLevel);
    vaultRecorder.stopRecording();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't enable metering"), std::string::npos);
    // Half a second of audio is in the file in full, which shows that the metering failure cost no
    // sound.
    EXPECT_EQ(audioBytes(path("v.caf")), 16000u);
}

TEST_F(AQRecorderTest, VaultRecorderTellsItsDelegateHowTheStopWent) {
    // The delegate is declared before the recorder that holds its address, so it is destroyed
    // after it. It collects one result for each finished stop.
    struct Delegate : SafeBoxAudioRecorderDelegate {
        std::vector<bool> results;
        void audioRecorderDidFinishRecording(SafeBoxAudioRecorder&, bool ok) override { results.push_back(ok); }
        void audioRecorderEncodeErrorDidOccur(SafeBoxAudioRecorder&, int) override {}
    } delegate;
    SafeBoxAudioRecorder r(kAudioFormatLinearPCM, 16000, std::nullopt, &delegate);
    EXPECT_EQ(r.getFilePath(), "");
    ASSERT_TRUE(r.startRecordingWithFilePath(path("d.caf")));
    EXPECT_TRUE(r.isRecording());
    EXPECT_EQ(r.getFilePath().substr(r.getFilePath().size() - 6), "/d.caf");
    advance(0.5);
    EXPECT_NEAR(r.averagePowerForChannel(0), -9.03, 0.05);
    r.stopRecording();
    // The second stop has no running queue and fails. Its error text is captured and dropped to
    // keep the test log quiet, and the delegate is still told, this time with false.
    testing::internal::CaptureStderr();
    r.stopRecording();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(delegate.results, (std::vector<bool>{true, false}));
}

}  // namespace
