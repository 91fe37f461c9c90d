// Durations read from CAF and WAVE headers, and headers that do not hold together.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>

#include "Device/MediaAsset.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low n bytes of v, most significant first: be(b, 6, 8) gives seven zero bytes and
// then 6. CAF stores its header numbers this way.
void be(Bytes& b, std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) b.push_back(std::uint8_t(v >> (8 * i)));
}
// Least significant byte first, as RIFF files need: le(b, 16, 4) gives 16, 0, 0, 0.
void le(Bytes& b, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
// Copies exactly four characters and no terminator, so shorter codes carry a space, as in "fmt "
// and "aac ".
void tag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(t[i]));
}

// Builds a CAF file in memory. The defaults make one second: 32000 bytes at 2 bytes a packet are
// 16000 frames at 16000 Hz. Declared and real lengths are separate fields, so a test can make the
// header disagree with the data.
struct Caf {
    double rate = 16000;
    const char* format = "lpcm";
    std::uint32_t flags = 2;  // little-endian integers, as the recorder writes them
    std::uint32_t bytesPerPacket = 2, framesPerPacket = 1, channels = 1, bits = 16;
    std::int64_t dataSize = -2;  // -2: the edit count plus the samples; -1: to the end of the file
    // Counted in bytes, not in frames; the same holds for Wave.
    std::uint64_t samples = 32000;
    bool freeChunkFirst = false;

    Bytes bytes() const {
        Bytes b;
        tag(b, "caff");
        be(b, 1, 2);
        be(b, 0, 2);
        if (freeChunkFirst) {
            tag(b, "free");
            be(b, 6, 8);
            b.insert(b.end(), 6, 0);
        }
        tag(b, "desc");
        // The length must match the fields that follow: 8 bytes of rate, 4 of format and five
        // 4-byte numbers make 32.
        be(b, 32, 8);
        // The rate is stored as the bit pattern of a double, so 0 and NaN reach the reader
        // unchanged.
        be(b, std::bit_cast<std::uint64_t>(rate), 8);
        tag(b, format);
        be(b, flags, 4);
        be(b, bytesPerPacket, 4);
        be(b, framesPerPacket, 4);
        be(b, channels, 4);
        be(b, bits, 4);
        tag(b, "data");
        // The edit count belongs to the chunk, so 32000 sample bytes are declared as 32004. A
        // dataSize of -1 is written as eight 0xFF bytes.
        be(b, std::uint64_t(dataSize == -2 ? std::int64_t(samples + 4) : dataSize), 8);
        be(b, 0, 4);  // edit count
        b.insert(b.end(), samples, 0x11);
        return b;
    }
};

// Builds a WAVE file in memory, by default one second: 44100 frames of 4 bytes, two channels of 16
// bits each.
struct Wave {
    std::uint16_t format = 1, channels = 2, blockAlign = 4, bits = 16;
    std::uint32_t rate = 44100;
    std::uint32_t dataSize = 44100 * 4;
    std::uint64_t samples = 44100 * 4;
    bool listChunkFirst = false, oddChunk = false;

    Bytes bytes() const {
        Bytes b;
        tag(b, "RIFF");
        le(b, 0, 4);  // readers do not need the RIFF size
        tag(b, "WAVE");
        if (listChunkFirst) {
            tag(b, "LIST");
            le(b, 4, 4);
            tag(b, "INFO");
        }
        if (oddChunk) {  // an odd length is padded to the next even byte
            tag(b, "junk");
            // Declares 3 bytes but writes 4. A reader that steps on by 3 lands on the padding byte
            // and misses the "fmt " chunk.
            le(b, 3, 4);
            b.insert(b.end(), 4, 0);
        }
        tag(b, "fmt ");
        le(b, 16, 4);
        le(b, format, 2);
        le(b, channels, 2);
        le(b, rate, 4);
        le(b, rate * blockAlign, 4);
        le(b, blockAlign, 2);
        le(b, bits, 2);
        tag(b, "data");
        le(b, dataSize, 4);
        b.insert(b.end(), samples, 0x22);
        return b;
    }
};

// A refused header and a layout without samples both come out as 0 here, so tests that must tell
// them apart call readPcmLayout themselves.
double durationOf(const Bytes& b) {
    auto l = dev::readPcmLayout(b.data(), b.size());
    return l ? l->duration() : 0;
}

}  // namespace

TEST(MediaAsset, DurationsOfCafAndWave) {
    struct Case {
        const char* what;
        Bytes file;
        double seconds;
    };
    Caf stereoFloat;
    stereoFloat.flags = 3, stereoFloat.bytesPerPacket = 8, stereoFloat.channels = 2, stereoFloat.bits = 32, stereoFloat.rate = 8000,
    stereoFloat.samples = 8000 * 8 * 3;
    // 8000 bytes are 4000 frames, a quarter of a second at 16000 Hz.
    Caf toTheEnd;
    toTheEnd.dataSize = -1, toTheEnd.samples = 8000;
    Caf cutShort;  // a recording whose data size claims more than was written
    // The header claims 1048576 bytes, but only the 16000 present count: 8000 frames, or 0.5 s.
    cutShort.dataSize = 1 << 20, cutShort.samples = 16000;
    Caf afterFree;
    afterFree.freeChunkFirst = true;
    Caf aac;
    aac.format = "aac ";
    Caf twoFramesAPacket;
    twoFramesAPacket.framesPerPacket = 2;
    Caf noRate;
    noRate.rate = 0;
    Caf nanRate;
    nanRate.rate = std::numeric_limits<double>::quiet_NaN();
    Caf frameTooSmall;  // two 16-bit channels cannot fit a 2-byte frame
    frameTooSmall.channels = 2;
    Wave mono8k;
    mono8k.channels = 1, mono8k.blockAlign = 2, mono8k.rate = 8000, mono8k.dataSize = 8000, mono8k.samples = 8000;
    Wave listFirst;
    listFirst.listChunkFirst = true, listFirst.oddChunk = true;
    Wave floatWave;
    floatWave.format = 3, floatWave.bits = 32, floatWave.blockAlign = 8, floatWave.dataSize = 44100 * 8 * 2,
    floatWave.samples = 44100 * 8 * 2;
    Wave streaming;  // a size field left at its maximum by a writer that never came back
    // The 88200 bytes present are 22050 frames of 4 bytes, or 0.5 s, whatever the size field says.
    streaming.dataSize = 0xFFFFFFFF, streaming.samples = 44100 * 2;
    Wave adpcm;
    adpcm.format = 2;
    Wave noBlock;
    noBlock.blockAlign = 0;

    const Case cases[] = {
        {"16 kHz mono CAF, 1 s", Caf{}.bytes(), 1.0},
        {"8 kHz stereo float CAF, 3 s", stereoFloat.bytes(), 3.0},
        {"CAF data to the end of the file", toTheEnd.bytes(), 0.25},
        {"CAF data cut short", cutShort.bytes(), 0.5},
        {"CAF with a chunk before desc", afterFree.bytes(), 1.0},
        {"CAF not linear PCM", aac.bytes(), 0},
        {"CAF with two frames a packet", twoFramesAPacket.bytes(), 0},
        {"CAF with rate 0", noRate.bytes(), 0},
        {"CAF with rate NaN", nanRate.bytes(), 0},
        {"CAF frame smaller than its samples", frameTooSmall.bytes(), 0},
        {"44.1 kHz stereo WAVE, 1 s", Wave{}.bytes(), 1.0},
        {"8 kHz mono WAVE, 0.5 s", mono8k.bytes(), 0.5},
        {"WAVE with LIST and an odd chunk first", listFirst.bytes(), 1.0},
        {"float WAVE, 2 s", floatWave.bytes(), 2.0},
        {"WAVE with an open-ended data size", streaming.bytes(), 0.5},
        {"WAVE not PCM", adpcm.bytes(), 0},
        {"WAVE with block align 0", noBlock.bytes(), 0},
        {"empty", Bytes{}, 0},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(durationOf(c.file), c.seconds) << c.what;
}

TEST(MediaAsset, ReadsTheFileAtItsPath) {
    const std::string path = fnd::Sandbox::tmp() + "/take.caf";
    ASSERT_TRUE(fnd::FileManager::writeFile(path, Caf{}.bytes()));
    EXPECT_DOUBLE_EQ(dev::MediaAsset(path).duration(), 1.0);
    auto layout = dev::MediaAsset(path).pcmLayout();
    ASSERT_TRUE(layout);
    // In order: file header, desc chunk header, desc body, data chunk header and edit count, 68
    // bytes in all.
    EXPECT_EQ(layout->dataOffset, 8u + 12 + 32 + 12 + 4);
    EXPECT_FALSE(layout->bigEndian);
    EXPECT_DOUBLE_EQ(dev::MediaAsset(fnd::Sandbox::tmp() + "/missing.caf").duration(), 0);
    EXPECT_DOUBLE_EQ(dev::MediaAsset(fnd::Sandbox::tmp()).duration(), 0);  // a folder
}

// Every cut of a good header and random damage give a duration no longer than the samples present
// (and mostly 0), never a crash or a read outside the bytes (run under ASan by `make asan`).
// A recording cut off inside the data chunk's edit count holds no samples; its layout once put the
// first sample past the end of the file.
TEST(MediaAsset, CafCutWithinTheEditCountHasNoLayout) {
    // 32004 is the true chunk length, 32000 sample bytes plus the edit count; -1 leaves the end
    // open. Both must give the same results at each cut.
    for (std::int64_t declared : {std::int64_t(32004), std::int64_t(-1)}) {
        const Bytes whole = Caf{.dataSize = declared}.bytes();
        // Offset of the edit count's first byte, found by going back from the end over the samples
        // and the count itself: 32068 - 32000 - 4 = 64.
        const std::size_t editCount = whole.size() - 32000 - 4;
        for (std::size_t kept = 0; kept <= 4; ++kept) {
            SCOPED_TRACE(testing::Message() << "declared " << declared << ", " << kept << " bytes of the edit count");
            const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(editCount + kept));
            const auto layout = dev::readPcmLayout(cut.data(), cut.size());
            if (kept < 4) {
                EXPECT_FALSE(layout);
            } else {
                // With the whole edit count present the header is complete, so there is a layout,
                // with its data starting at the end of the file and a length of 0.
                ASSERT_TRUE(layout);
                EXPECT_EQ(layout->dataOffset, cut.size());
                EXPECT_EQ(layout->dataLength, 0u);
            }
        }
    }
}

TEST(MediaAsset, TruncatedAndDamagedHeaders) {
    // The fixed seed repeats the same damage on every run, so a failure can be reproduced.
    std::mt19937 rng(18);
    for (const Bytes& good : {Caf{}.bytes(), Wave{}.bytes(), Caf{.dataSize = -1}.bytes()}) {
        for (std::size_t n = 0; n < 200 && n < good.size(); ++n) {
            Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(n));
            EXPECT_LE(durationOf(cut), 1.0);
        }
        for (int round = 0; round < 3000; ++round) {
            // Keeps only the first 120 bytes, so that many of the random hits fall in the header
            // (68 bytes for CAF, 44 for WAVE) and few are spent on samples.
            Bytes bad(good.begin(), good.begin() + std::ptrdiff_t(std::min<std::size_t>(good.size(), 120)));
            for (int flips = 1 + int(rng() % 6); flips > 0; --flips) bad[rng() % bad.size()] = std::uint8_t(rng());
            const double d = durationOf(bad);
            // There is no upper limit here as there is for the cuts: damage can lower the rate,
            // and the same samples then last longer.
            EXPECT_TRUE(std::isfinite(d) && d >= 0);
        }
    }
    for (int round = 0; round < 2000; ++round) {
        Bytes noise(rng() % 96);
        for (auto& b : noise) b = std::uint8_t(rng());
        // Odd rounds get a real signature, "caff" and "RIFF" in turn, so the noise is also read
        // beyond the first four bytes. The size check keeps memcpy inside short buffers.
        if (noise.size() >= 4 && round % 2) std::memcpy(noise.data(), round % 4 == 1 ? "caff" : "RIFF", 4);
        EXPECT_GE(durationOf(noise), 0);
    }
}
