// sox, a peer that knows CAF well, reads what the recorder wrote: as recorded, and again after the
// vault stored it and gave it back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "Classes/ZadiviDav/Data/SafeBoxTestSupport.h"
#include "Device/AudioQueue.h"
#include "Device/Microphone.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "ZadiviDav/Audio/SafeBoxAudioRecorder.h"
#include "ZadiviDav/Data/AudioEncodeFile.h"

namespace {

// Stderr is merged into the returned text, so a complaint from sox shows up in the failed
// comparison. The exit status is dropped and a pipe that cannot be opened gives an empty string;
// callers judge by the text alone.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

void expectSoxReadsThreeSecondsOf440(const std::string& file) {
    const std::string q = "'" + file + "'";
    EXPECT_EQ(run("soxi -r " + q), "16000\n");
    EXPECT_EQ(run("soxi -c " + q), "1\n");
    EXPECT_EQ(run("soxi -b " + q), "16\n");
    EXPECT_EQ(run("soxi -e " + q), "Signed Integer PCM\n");
    EXPECT_EQ(run("soxi -D " + q), "3.000000\n");
    // stat writes its figures to stderr, so they reach the text only through run's redirection; -n
    // means there is no output file.
    const std::string stat = run("sox " + q + " -n stat");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(stat, m, std::regex("Rough\\s+frequency:\\s+(\\d+)"))) << stat;
    EXPECT_NEAR(std::stoi(m[1]), 440, 5) << stat;
}

class RecorderPeer : public SafeBoxTest {
protected:
    void SetUp() override {
        SafeBoxTest::SetUp();
        // A skip leaves SetUp at once: the clock stays real and the vault is not opened, yet
        // TearDown still runs.
        if (std::system("command -v soxi >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed (scripts/install-deps)";
        fnd::Clock::useVirtual(fnd::Date{400000000.0});
        dev::AudioQueue::resetSimulation();
        vault();
    }
    void TearDown() override {
        dev::Microphone::simulateSilence();
        fnd::Clock::useReal();
        SafeBoxTest::TearDown();
    }
};

TEST_F(RecorderPeer, SoxReadsTheRecordingAndTheVaultsCopyOfIt) {
    dev::Microphone::simulateTone(440);
    SafeBoxAudioRecorder recorder(dev::kAudioFormatLinearPCM, 16000, std::nullopt, nullptr);
    const std::string path = SafeBoxDataProvider::getAudioFilePath();
    ASSERT_TRUE(recorder.startRecordingWithFilePath(path));
    fnd::Clock::advance(3);
    ASSERT_TRUE(fnd::DispatchQueue::settleSerialQueues());
    recorder.stopRecording();
    ASSERT_EQ(recorder.getFilePath(), path);
    expectSoxReadsThreeSecondsOf440(path);

    // The literal is split because \x takes in as many hex digits as follow, and a, b and c are
    // hex digits too.
    const std::string key = "k3Y\x01\x7f" "abc";
    vault().setDefaultAudioName(key);
    // Starts at -1 so that an add which never reports a result cannot pass for success.
    int code = -1;
    vault().addAudioWithFilePath(path, 0, std::nullopt, std::nullopt, &code);
    ASSERT_EQ(code, 0);
    const std::string plain = fnd::Sandbox::tmp() + "/back.caf";
    // The source is the same path as before the add; the result goes to a separate file, so sox
    // reads only what the conversion wrote.
    ASSERT_EQ(AudioEncodeFile::audioConvertorWithPath(path, plain, key, 3), 0);
    expectSoxReadsThreeSecondsOf440(plain);
}

}  // namespace
