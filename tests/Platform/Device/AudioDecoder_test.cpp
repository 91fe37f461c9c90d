// The audio stand-in's decoders: every sound the app plays decodes to samples, each linear PCM
// layout the containers allow lands on the right values, and garbled files fail cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Device/AudioDecoder.h"
#include "Device/AudioPlayer.h"
#include "Device/CafFile.h"
#include "Device/MediaAsset.h"
#include "Foundation/FileManager.h"

using dev::PCMAudio;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Appends the characters alone, with no length and no closing zero, so a four-letter chunk name
// takes exactly four bytes.
void put(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
// Writes the low n bytes of v, highest first: 0x400000 with n = 3 gives 40 00 00. Bytes above n
// are dropped without notice, so v must fit, and n may be at most 8.
void putBE(Bytes& b, std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) b.push_back(std::uint8_t(v >> (8 * i)));
}
// The same with the lowest byte first: 0x4000 with n = 2 gives 00 40.
void putLE(Bytes& b, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// A CAF file of linear PCM with the given flags, bits and raw sample bytes.
Bytes caf(std::uint32_t flags, int bits, int channels, const Bytes& samples, bool openEnded = false) {
    Bytes b;
    put(b, "caff");
    putBE(b, 1, 2);
    putBE(b, 0, 2);
    put(b, "desc");
    // The description is always 32 bytes, which fixes every offset: this chunk starts at 8, its
    // format name at 28, the data chunk at 52 and the samples at 68. Tests below patch bytes at
    // these places, so a change of layout here must be carried over to them.
    putBE(b, 32, 8);
    double rate = 8000;
    std::uint64_t rb;
    // The bits of the double are copied into an integer so that putBE can write them in file order
    // on any host.
    std::memcpy(&rb, &rate, 8);
    putBE(b, rb, 8);
    put(b, "lpcm");
    putBE(b, flags, 4);
    // Derived rather than passed in: one channel of 24 bits gives 3 bytes, and zero channels give
    // 0.
    putBE(b, std::uint64_t(channels * bits / 8), 4);
    putBE(b, 1, 4);
    putBE(b, std::uint64_t(channels), 4);
    putBE(b, std::uint64_t(bits), 4);
    put(b, "data");
    // The size counts the 4-byte edit count as well as the samples. All ones means that the data
    // runs to the end of the file.
    putBE(b, openEnded ? ~std::uint64_t(0) : samples.size() + 4, 8);
    putBE(b, 0, 4);  // edit count
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

// Tag and bits go in unchecked, so this also builds files the decoder must refuse, such as tag 2
// with 4 bits.
Bytes wave(int tag, int bits, int channels, const Bytes& samples) {
    Bytes b;
    put(b, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for the form name, 24 for the format chunk
    // and 8 for the data header make 36.
    putLE(b, 36 + samples.size(), 4);
    put(b, "WAVEfmt ");
    putLE(b, 16, 4);
    putLE(b, std::uint64_t(tag), 2);
    putLE(b, std::uint64_t(channels), 2);
    putLE(b, 8000, 4);
    // Multiplied before dividing, so that 4 bits still count: 8000 * 1 * 4 / 8 is 4000, whereas 4
    // / 8 alone would be 0.
    putLE(b, 8000u * channels * bits / 8, 4);
    putLE(b, std::uint64_t(channels * bits / 8), 2);
    putLE(b, std::uint64_t(bits), 2);
    put(b, "data");
    putLE(b, samples.size(), 4);
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

// An AIFC file: 8000 Hz as an 80-bit extended float is 400B FA00 0000 0000 0000.
Bytes aifc(const std::string& kind, int bits, const Bytes& samples, std::uint32_t frames, std::uint32_t ssndOffset = 0) {
    // The common chunk is built apart because its size has to be written ahead of it, both in its
    // own header and in the FORM size. It always states one channel.
    Bytes comm, b;
    putBE(comm, 1, 2);
    putBE(comm, frames, 4);
    putBE(comm, std::uint64_t(bits), 2);
    for (std::uint8_t x : {0x40, 0x0B, 0xFA, 0, 0, 0, 0, 0, 0, 0}) comm.push_back(x);
    put(comm, kind);
    comm.push_back(0), comm.push_back(0);  // empty compression name, padded
    put(b, "FORM");
    putBE(b, 4 + 8 + comm.size() + 8 + 8 + samples.size(), 4);
    put(b, "AIFCCOMM");
    putBE(b, comm.size(), 4);
    b.insert(b.end(), comm.begin(), comm.end());
    put(b, "SSND");
    // The chunk size includes the offset and block size words, 8 bytes. The samples follow
    // directly whatever ssndOffset says, so any offset but 0 points away from their start.
    putBE(b, 8 + samples.size(), 4);
    putBE(b, ssndOffset, 4);
    putBE(b, 0, 4);
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

}  // namespace

TEST(AudioDecoder, EverySoundTheAppPlaysDecodes) {
    struct Sound {
        const char* name;
        dev::AudioFormat format;
        bool silent;
    };
    const Sound sounds[] = {
        {"1.aif", dev::AudioFormat::Aiff, false},         {"2.aif", dev::AudioFormat::Aiff, false},
        {"done_dengdeng.caf", dev::AudioFormat::Caf, false}, {"scroll_list.mp3", dev::AudioFormat::Mp3, false},
        {"button_click.wav", dev::AudioFormat::Wave, false}, {"opendoor.wav", dev::AudioFormat::Wave, false},
        {"unlock.wav", dev::AudioFormat::Wave, false},       {"Barcode.bundle/beep-beep.aiff", dev::AudioFormat::Aiff, false},
        {"mute.wav", dev::AudioFormat::Wave, true},
    };
    for (const Sound& s : sounds) {
        SCOPED_TRACE(s.name);
        const std::string path = std::string(HALVERN_RESOURCES_DIR) + "/" + s.name;
        auto bytes = fnd::FileManager::readFile(path);
        ASSERT_TRUE(bytes);
        // The sniffer gets only the bytes, never the name, so the format must come from the
        // content.
        EXPECT_EQ(dev::sniffAudioFormat(bytes->data(), bytes->size()), s.format);
        PCMAudio pcm;
        std::string error;
        ASSERT_TRUE(dev::decodeAudio(*bytes, pcm, error)) << error;
        // Loose bounds that catch a wrong rate or frame count without tying the test to exact
        // lengths.
        EXPECT_GT(pcm.duration(), 0.02);
        EXPECT_LT(pcm.duration(), 3.0);
        float peak = 0;
        for (float v : pcm.samples) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, 1.0f);
        // Decoding to zeros would pass every check above, so each sound not marked silent must
        // also reach a peak over 0.05.
        if (!s.silent) {
            EXPECT_GT(peak, 0.05f);  // something to hear
        }
        auto player = dev::AudioPlayer::create(path);
        ASSERT_NE(player, nullptr);
        // The player must agree exactly with the whole decode, even if it finds the duration
        // another way.
        EXPECT_DOUBLE_EQ(player->duration(), pcm.duration());
    }
}

TEST(AudioDecoder, LinearPcmLayoutsLandOnTheSameValues) {
    // Each case holds the two samples 0.5 and -0.25 (one channel) in its own layout.
    float half = 0.5f, quarter = -0.25f;
    std::uint32_t hb, qb;
    // Float samples are written as their bit patterns, 0x3F000000 and 0xBE800000, so the byte
    // order in the file is set by putLE and not by the host.
    std::memcpy(&hb, &half, 4), std::memcpy(&qb, &quarter, 4);
    Bytes f32le, i24be, i16le, u8;
    putLE(f32le, hb, 4), putLE(f32le, qb, 4);
    // Full scale is 0x800000 here: 0x400000 is half of it, and 0xE00000 is -0x200000 in two's
    // complement, a quarter below zero.
    putBE(i24be, 0x400000, 3), putBE(i24be, 0xE00000, 3);
    putLE(i16le, 0x4000, 2), putLE(i16le, 0xE000, 2);
    // Unsigned bytes are centred on 128: (192 - 128) / 128 is 0.5 and (96 - 128) / 128 is -0.25.
    u8 = {0xC0, 0x60};
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"CAF float little-endian", caf(dev::caf::kFlagIsFloat | dev::caf::kFlagIsLittleEndian, 32, 1, f32le)},
        {"CAF 24-bit big-endian", caf(0, 24, 1, i24be)},
        {"CAF open-ended data chunk", caf(0, 24, 1, i24be, true)},
        {"WAVE 16-bit", wave(1, 16, 1, i16le)},
        {"WAVE 8-bit unsigned", wave(1, 8, 1, u8)},
        {"WAVE float", wave(3, 32, 1, f32le)},
        {"AIFC little-endian (sowt)", aifc("sowt", 16, i16le, 2)},
        {"AIFC big-endian 24-bit", aifc("NONE", 24, i24be, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PCMAudio pcm;
        std::string error;
        ASSERT_TRUE(dev::decodeAudio(c.file, pcm, error)) << error;
        EXPECT_EQ(pcm.channels, 1);
        EXPECT_DOUBLE_EQ(pcm.sampleRate, 8000);
        // This must stop the case on a mismatch, as the next lines index both samples.
        ASSERT_EQ(pcm.frames(), 2u);
        EXPECT_NEAR(pcm.samples[0], 0.5, 1e-6);
        EXPECT_NEAR(pcm.samples[1], -0.25, 1e-6);
        EXPECT_DOUBLE_EQ(pcm.duration(), 2.0 / 8000);
    }
}

TEST(AudioDecoder, GarbledFilesFailWithAReason) {
    Bytes two;
    putBE(two, 0x4000, 2), putBE(two, 0xE000, 2);
    Bytes noDesc = caf(0, 16, 1, two);
    std::memcpy(noDesc.data() + 8, "free", 4);  // the description is a chunk of another kind now
    Bytes noChannels = caf(0, 16, 0, two);
    Bytes compressed = caf(0, 16, 1, two);
    // Skips the file header (8), the chunk header (12) and the sample rate (8) to reach the format
    // name.
    std::memcpy(compressed.data() + 8 + 12 + 8, "aac ", 4);
    // The offset of 1000 lies far beyond the 4 bytes of samples.
    Bytes ssndPast = aifc("NONE", 16, two, 2, 1000);
    Bytes ulaw = aifc("ulaw", 16, two, 2);
    Bytes adpcm = wave(2, 4, 1, two);
    // A well-formed tag header of declared length 0, followed by five bytes that start no MP3
    // frame.
    Bytes fakeMp3 = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5};
    Bytes headerOnly = {'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"not a sound", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
        {"a WAVE header and nothing else", headerOnly},
        {"CAF without a description", noDesc},
        {"no channels", noChannels},
        {"compressed CAF", compressed},
        {"AIFF sound offset past its chunk", ssndPast},
        {"compressed AIFC", ulaw},
        {"ADPCM WAVE", adpcm},
        {"ID3 tag without frames", fakeMp3},
    };
    for (auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        PCMAudio pcm;
        // A value no decode here would produce, so any write to the result before a failure shows
        // up.
        pcm.channels = 7;
        std::string error;
        EXPECT_FALSE(dev::decodeAudio(bytes, pcm, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(pcm.channels, 7);  // the result is left as it was
    }
}

TEST(AudioDecoder, EveryCutOfARealFileDecodesOrFailsCleanly) {
    for (const char* name : {"done_dengdeng.caf", "1.aif", "button_click.wav", "scroll_list.mp3"}) {
        SCOPED_TRACE(name);
        auto bytes = fnd::FileManager::readFile(std::string(HALVERN_RESOURCES_DIR) + "/" + name);
        ASSERT_TRUE(bytes);
        // The step grows with n: every length up to 16 is tried, then 18, 20 and so on, about a
        // sixteenth further each time. Headers are cut almost everywhere while long files stay
        // quick. The full length itself is not tried.
        for (std::size_t n = 0; n < bytes->size(); n += 1 + n / 16) {
            Bytes cut(bytes->begin(), bytes->begin() + std::ptrdiff_t(n));
            PCMAudio pcm;
            std::string error;
            bool ok = dev::decodeAudio(cut, pcm, error);
            // Either outcome is allowed for a cut, but success with no frames or failure without a
            // reason is not.
            EXPECT_TRUE(ok ? pcm.frames() > 0 : !error.empty()) << n;
        }
    }
}

// The player and the duration probe read CAF files with one reader: a file one of them takes, the
// other takes too, with the same samples; and a file of countless chunks is refused by both
// without walking them all.
TEST(AudioDecoder, PlayerAndDurationProbeReadCafAlike) {
    Bytes samples;
    for (int i = 0; i < 8; ++i) putBE(samples, std::uint64_t(0x1000 * i), 2);
    const Bytes plain = caf(0, 16, 1, samples);
    // A 12-byte chunk header and a 32-byte description put the data chunk at 52.
    const std::size_t descAt = 8, dataAt = descAt + 12 + 32;
    // Inserts count empty "free" chunks of 12 bytes each at the given offset, which must be a
    // chunk boundary of the plain file. A count of 0 yields a plain copy.
    auto withChunksBefore = [&](std::size_t at, int count) {
        Bytes b(plain.begin(), plain.begin() + std::ptrdiff_t(at));
        for (int i = 0; i < count; ++i) put(b, "free"), putBE(b, 0, 8);
        b.insert(b.end(), plain.begin() + std::ptrdiff_t(at), plain.end());
        return b;
    };
    Bytes cutShort = plain;
    // This is the lowest byte of the big-endian size: 20 becomes 255, while only 20 bytes are
    // there. Both readers must settle for those.
    cutShort[dataAt + 4 + 7] = 0xFF;  // the data chunk claims more than the file holds
    Bytes twoDescs = withChunksBefore(dataAt, 0);
    twoDescs.insert(twoDescs.begin() + std::ptrdiff_t(dataAt), plain.begin() + std::ptrdiff_t(descAt),
                    plain.begin() + std::ptrdiff_t(dataAt));
    const struct {
        const char* what;
        Bytes file;
        std::size_t frames;  // 0: refused
    } cases[] = {
        {"as the recorder writes it", plain, 8},
        {"a chunk before the description", withChunksBefore(descAt, 1), 8},
        {"data claiming more than there is", cutShort, 8},
        {"data to the end of the file", caf(0, 16, 1, samples, true), 8},
        {"two descriptions", twoDescs, 0},
        {"4,096 chunks in all", withChunksBefore(descAt, 4094), 8},
        {"5,000 empty chunks first", withChunksBefore(descAt, 5000), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PCMAudio pcm;
        std::string error;
        const bool decoded = dev::decodeAudio(c.file, pcm, error);
        const auto layout = dev::readPcmLayout(c.file.data(), c.file.size());
        EXPECT_EQ(decoded, c.frames != 0) << error;
        ASSERT_EQ(layout.has_value(), c.frames != 0);
        if (!c.frames) continue;
        EXPECT_EQ(pcm.frames(), c.frames);
        // Sixteen bytes of data at 2 bytes a frame give 8, the same count the decoder reports.
        EXPECT_EQ(layout->dataLength / layout->bytesPerFrame, c.frames);
    }
}
