// Random, truncated and bit-flipped inputs through every reader of the vault's formats. Nothing
// may crash or read out of bounds (run under `make asan`); a reader either fails cleanly or, where
// the damage missed what it reads, returns bytes of the plain length at most.
#include <gtest/gtest.h>

#include <random>

#include "VaultTestSupport.h"
#include "ZadiviDav/Data/AudioDataInfoManager.h"
#include "ZadiviDav/Data/AudioEncodeFile.h"
#include "ZadiviDav/Data/Data+SafeBox.h"
#include "ZadiviDav/Data/MutableData+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"
#include "ZadiviDav/Data/String+SafeBox.h"

namespace {

class Fuzz : public VaultTest {
protected:
    // A new fixture is built for each test, so each starts the same sequence, whatever ran before
    // it.
    std::mt19937 g{2024};

    // Works on its own copy, so the good file can be damaged again on the next round. The result
    // may equal the input, for instance when two flips hit the same bit, so callers cannot demand
    // that a reader fails.
    fnd::Data mutate(fnd::Data d) {
        switch (g() % 4) {
            case 0:  // truncated
                d.resize(d.empty() ? 0 : g() % d.size());
                break;
            case 1:  // a few bits flipped
                for (int i = 0, n = 1 + int(g() % 8); i < n && !d.empty(); ++i) d[g() % d.size()] ^= std::uint8_t(1u << (g() % 8));
                break;
            case 2:  // a run of random bytes
                if (!d.empty()) {
                    std::size_t at = g() % d.size();
                    // The limit is drawn anew on each pass, which makes the run 1 to 16 bytes long
                    // with short runs likelier. The min keeps it inside the buffer.
                    for (std::size_t i = at; i < std::min(d.size(), at + 1 + g() % 16); ++i) d[i] = std::uint8_t(g());
                }
                break;
            default:  // wholly random
                d = randomBytes(g() % 3000, unsigned(g()));
                break;
        }
        return d;
    }

    // A plain header of tag-length-value items with random tags, lengths and values, enciphered.
    fnd::Data randomHeader() {
        fnd::Data tlv;
        const std::uint32_t tags[] = {0x3102, 0x3001, 0x2001, 0x1003, 0, 0x1234};
        for (int i = 0, n = int(g() % 6); i < n; ++i) {
            std::uint32_t tag = tags[g() % 6];
            // One length in four is a random 64-bit number, usually far past the data and large
            // enough to overflow a careless sum. The others are 0 to 23, while the value written
            // is 8 bytes, so later items are often read from the wrong offset.
            std::uint64_t len = (g() % 4 == 0) ? (std::uint64_t(g()) << 32 | g()) : g() % 24;
            // Tag and length go out with the high byte first, 4 and 8 bytes: 0x3102 becomes 00 00
            // 31 02.
            for (int b = 3; b >= 0; --b) tlv.push_back(std::uint8_t(tag >> (8 * b)));
            for (int b = 7; b >= 0; --b) tlv.push_back(std::uint8_t(len >> (8 * b)));
            for (int b = 0; b < 8; ++b) tlv.push_back(std::uint8_t(b == 7 || g() % 3 ? g() % 8000 : g()));
        }
        return mediaEncodeWithFormat(tlv, kKey);
    }
};

TEST_F(Fuzz, InPlaceHeadReader) {
    const fnd::Data plain = randomBytes(2500, 1);
    const std::string good = tmpPath("good"), bad = tmpPath("bad");
    int code = 0;
    storeMediaWithFormat(plain, kKey, good, &code);
    ASSERT_EQ(code, 0);
    const fnd::Data original = readAll(good);
    for (int i = 0; i < 400; ++i) {
        writeAll(bad, mutate(original));
        code = 0;
        auto out = mediaDecodeWithOldVersionFormat(kKey, bad, &code);
        // Success is allowed because damage to the plain body cannot be noticed by the reader;
        // what must hold is that no extra bytes come back.
        if (out) {
            EXPECT_LE(out->size(), plain.size());
        } else {
            EXPECT_NE(code, 0);
        }
    }
}

TEST_F(Fuzz, ContainerReaders) {
    const fnd::Data plain = randomBytes(6000, 2);
    const std::string good = tmpPath("good.mov"), bad = tmpPath("bad.mov"), out = tmpPath("out");
    ASSERT_EQ(AudioEncodeFile::convertAudioData(plain, good, kKey, 2), 0);
    const fnd::Data original = readAll(good);
    for (int i = 0; i < 400; ++i) {
        fnd::Data file = mutate(original);
        if (i % 3 == 0 && file.size() > 44) {
            // A well-enciphered header with hostile items: reaches the item walker and the layout checks.
            fnd::Data header = randomHeader();
            // Grows the file only if the header would not fit, so the copy below stays in bounds
            // after a truncation.
            file.resize(std::max<std::size_t>(file.size(), 44 + header.size()));
            // Bytes 40 to 43 hold the enciphered header's length, high byte first. Five items make
            // 100 bytes, padded to 112, stored as 00 00 00 70.
            for (int b = 0; b < 4; ++b) file[40 + std::size_t(b)] = std::uint8_t(header.size() >> (8 * (3 - b)));
            std::copy(header.begin(), header.end(), file.begin() + 44);
        }
        writeAll(bad, file);
        // Starts at a value the reader never reports, which proves that it sets the code on
        // success as well as on failure.
        int error = -1;
        auto data = AudioEncodeFile::audioConvertorWithPath(bad, kKey, 2, &error);
        EXPECT_EQ(error, data ? 0 : 32);
        if (data) {
            EXPECT_LE(data->size(), file.size());
        }
        int code = AudioEncodeFile::audioConvertorWithPath(bad, out, kKey, 2);
        if (code == 0) {
            EXPECT_LE(readAll(out).size(), file.size());
        }
    }
}

TEST_F(Fuzz, CredentialStoreReaders) {
    using namespace AudioDataRecord;
    fnd::Data plain;
    appendString(plain, "1.0.1", kVersion);
    appendUInt16(plain, 2, kUserType);
    AudioDataInfo info;
    info.uid = 2;
    info.formatID = 2;
    info.formatData = randomBytes(32, 3);
    info.audioFileData = randomBytes(16, 4);
    info.audioFileName = "question";
    info.audioSampleRate = randomBytes(16, 5);
    info.audioBitRate = true;
    fnd::Data records = info.serialize();
    plain.insert(plain.end(), records.begin(), records.end());
    auto& m = AudioDataInfoManager::sharedAudioDataInfoManager();
    // The undamaged store must parse first, or the rounds below would merely be testing rejects.
    ASSERT_TRUE(m.getAudioInfoWithData(plain));
    fnd::FileManager::createDirectory(coreDataFolderPath());
    const std::string store = fnd::path::join(coreDataFolderPath(), "AppDataInfos.db");
    for (int i = 0; i < 400; ++i) {
        fnd::Data damaged = mutate(plain);
        if (auto parsed = m.getAudioInfoWithData(damaged)) {
            EXPECT_EQ(parsed->len, damaged.size());
        }
        fnd::Data replaced = AudioDataInfoManager::replaceOldData(damaged, fnd::Data{1, 2, 3}, kFormatData);
        // Putting 3 bytes in place of 32 takes off 29, so 64 leaves some slack, yet a result that
        // lost much of the store is caught.
        EXPECT_GE(replaced.size() + 64, damaged.size());
        fnd::Data file = mutate(AudioDataInfoManager::mixer(plain, unsigned(g())));
        if (auto unscrambled = AudioDataInfoManager::deserialize(file)) {
            // The scrambled form is two bytes longer than what it holds, even when those bytes are
            // damaged.
            EXPECT_EQ(unscrambled->size() + 2, file.size());
        }
        writeAll(store, file);
        // The answer is not checked, as damage may change it either way; the call just has to come
        // back.
        m.isAudioFormat(2);
    }
}

TEST_F(Fuzz, TlvItemsAtEveryOffset) {
    for (int i = 0; i < 300; ++i) {
        fnd::Data tlv = randomBytes(g() % 64, unsigned(g()));
        // Goes two past the end on purpose, so offsets at and beyond the last byte are tried too.
        for (std::uint64_t at = 0; at <= tlv.size() + 2; ++at) {
            if (auto item = AudioEncodeFile::parserTLVItemWithTLV(tlv, at, std::uint8_t(g() % 2))) {
                // An item is 12 bytes of tag and length plus its value. In 20 bytes, an item at
                // offset 0 can hold 8 at most, and from offset 9 on none fits.
                EXPECT_LE(item->second.size() + at + 12, tlv.size());
            }
        }
    }
}

}  // namespace
