/*
 * Tests the picture format in which the first 1024 bytes, or the whole of a shorter file, are
 * enciphered and moved to the end while the rest stays plain where it was. Files are made by the
 * memory writer or by the in-place conversion, then read back, damaged, or opened with wrong keys.
 * Refused and interrupted writes must leave no file or the original one. Some tests change the
 * free space or the process's file size limit before the call, and the order of those steps
 * matters. A last test pins the vault's folder names.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "VaultTestSupport.h"
#include "ZadiviDav/Data/Data+SafeBox.h"
#include "ZadiviDav/Data/MutableData+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"
#include "ZadiviDav/Data/String+SafeBox.h"

namespace {

class HeadFormat : public VaultTest {};

// Reads the low byte first, so 88 13 00 00 is 5000. The casts come before the shifts because a
// high byte moved up 24 places would not fit a signed int. The caller must have four bytes from
// the offset on.
std::uint32_t le32(const fnd::Data& d, std::size_t at) {
    return std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8 | std::uint32_t(d[at + 2]) << 16 |
           std::uint32_t(d[at + 3]) << 24;
}

TEST_F(HeadFormat, KnownSizesAndLayout) {
    struct Case {
        std::size_t length, fileSize;
    };
    // File size is the plain length plus the padded head: 5000 + 1040 = 6040 and 1024 + 1040 =
    // 2064. Short pictures are enciphered whole, so 100 + 112 = 212 and 4 + 16 = 20.
    for (auto c : {Case{1024, 2064}, Case{5000, 6040}, Case{4, 20}, Case{100, 212}}) {
        fnd::Data plain = randomBytes(c.length, unsigned(c.length));
        const std::string path = tmpPath("pic-" + std::to_string(c.length));
        int code = -1;
        EXPECT_EQ(storeMediaWithFormat(plain, kKey, path, &code), long(c.fileSize));
        ASSERT_EQ(code, 0);
        fnd::Data file = readAll(path);
        ASSERT_EQ(file.size(), c.fileSize);
        const std::size_t n = std::min<std::size_t>(c.length, 1024);
        EXPECT_EQ(le32(file, 0), c.length);
        // The rest of the old head is overwritten with 0xFF so no plain bytes remain there. For
        // the 4-byte picture the size field fills the head and this range is empty.
        EXPECT_TRUE(std::all_of(file.begin() + 4, file.begin() + std::ptrdiff_t(n), [](auto b) { return b == 0xFF; }));
        // The body stays plain at its own offsets; the enciphered head follows it.
        EXPECT_TRUE(std::equal(plain.begin() + std::ptrdiff_t(n), plain.end(), file.begin() + std::ptrdiff_t(n)));
        fnd::Data tail(file.begin() + std::ptrdiff_t(c.length), file.end());
        EXPECT_EQ(mediaDecodeWithFormat(tail, kKey), fnd::Data(plain.begin(), plain.begin() + std::ptrdiff_t(n)));

        int readCode = 0;
        EXPECT_EQ(mediaDecodeWithOldVersionFormat(kKey, path, &readCode), plain);
        EXPECT_EQ(readCode, 0);
        // Starts with other bytes to show that reading replaces the contents and does not append
        // to them.
        fnd::Data into{1, 2, 3};
        EXPECT_TRUE(initMediaDecodeWithFormat(into, kKey, path, nullptr));
        EXPECT_EQ(into, plain);
    }
}

TEST_F(HeadFormat, InPlaceConversionMatchesTheMemoryWriter) {
    fnd::Data plain = randomBytes(3000, 3);
    const std::string path = tmpPath("in-place");
    writeAll(path, plain);
    ASSERT_EQ(encryptFileHeadInPlace(path.c_str(), kKey), 0);
    EXPECT_EQ(readAll(path).size(), 3000u + 1024 + 16);
    EXPECT_EQ(mediaDecodeWithOldVersionFormat(kKey, path, nullptr), plain);
}

TEST_F(HeadFormat, RefusalsLeaveNothingOrTheOriginal) {
    int code = 0;
    const std::string path = tmpPath("refused");
    // The return value is the number of bytes stored, so 0 means refused and the reason is in the
    // code.
    EXPECT_EQ(storeMediaWithFormat(fnd::Data{}, kKey, path, &code), 0);
    EXPECT_EQ(code, 2);
    EXPECT_FALSE(fnd::FileManager::fileExists(path));
    // Under four bytes the size field would overlap the tail.
    EXPECT_EQ(storeMediaWithFormat(fnd::Data{1, 2, 3}, kKey, path, &code), 0);
    EXPECT_EQ(code, 2);
    for (std::size_t n : {1, 2, 3}) {
        writeAll(path, fnd::Data(n, 9));
        EXPECT_EQ(encryptFileHeadInPlace(path.c_str(), kKey), 2);
        EXPECT_EQ(readAll(path), fnd::Data(n, 9));
    }
    EXPECT_EQ(encryptFileHeadInPlace(tmpPath("missing").c_str(), kKey), 3);

    // Once the 104857600-byte reserve is taken off, 1000 bytes are usable, too few for a 5000-byte
    // picture.
    setFreeBytes(104857600 + 1000);
    EXPECT_EQ(storeMediaWithFormat(fnd::Data(5000, 1), kKey, path, &code), 0);
    EXPECT_EQ(code, 28);
    fnd::Data original = randomBytes(1500, 5);
    writeAll(path, original);
    // Room for the data but not for the 1040-byte tail: the plain file stays as it was.
    setFreeBytes(104857600 + 1040);
    // Exactly 1040 bytes are usable here, the size of the tail, and that is still refused.
    EXPECT_EQ(encryptFileHeadInPlace(path.c_str(), kKey), 28);
    EXPECT_EQ(readAll(path), original);
    // Below the reserve, so nothing counts as usable.
    setFreeBytes(1000);
    EXPECT_EQ(encryptFileHeadInPlace(path.c_str(), kKey), 28);
    EXPECT_EQ(readAll(path), original);
}

TEST_F(HeadFormat, AWriteThatFailsMidwayPutsTheOriginalBack) {
    fnd::Data original = randomBytes(4000, 8);
    const std::string path = tmpPath("cut-short");
    writeAll(path, original);
    // The file may not grow: appending the tail fails (EFBIG), as a full disk would.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write return an error that the conversion can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit cap = old;
    // Equal to the file's present length, so bytes inside it can still be rewritten, as restoring
    // needs, but nothing can be appended.
    cap.rlim_cur = 4000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cap), 0);
    int code = encryptFileHeadInPlace(path.c_str(), kKey);
    // Lifted before anything is checked, because the limit holds for the whole process and would
    // also hit files written later.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(code, 32);
    EXPECT_EQ(readAll(path), original);
}

TEST_F(HeadFormat, ReaderCodes) {
    const std::string path = tmpPath("bad");
    struct Case {
        const char* name;
        fnd::Data file;
        int code;
    };
    int ignored = 0;
    storeMediaWithFormat(randomBytes(2000, 1), kKey, tmpPath("good"), &ignored);
    const fnd::Data good = readAll(tmpPath("good"));
    fnd::Data sizeTooBig = good;
    // The good file is 2000 + 1040 = 3040 bytes, and its size field now says 65535.
    sizeTooBig[0] = 0xFF, sizeTooBig[1] = 0xFF;
    fnd::Data sizeIsLength = good;
    std::uint32_t s = std::uint32_t(good.size());
    // Written low byte first like the real field. A size of 3040 in a 3040-byte file leaves no
    // room for a tail.
    for (int i = 0; i < 4; ++i) sizeIsLength[std::size_t(i)] = std::uint8_t(s >> (8 * i));
    fnd::Data ragged = good;
    ragged.push_back(0);  // tail no longer whole blocks
    fnd::Data zeroSize = good;
    // With size 0 the whole file counts as tail. Its 3040 bytes are 190 whole blocks, so it must
    // be refused for its length and not for a ragged end.
    std::fill(zeroSize.begin(), zeroSize.begin() + 4, 0);
    const Case cases[] = {
        {"empty", {}, 2},
        {"size field past the end", sizeTooBig, 6},
        {"size field equal to the length", sizeIsLength, 6},
        {"tail not whole blocks", ragged, 2},
        {"size field zero: tail too long", zeroSize, 2},
    };
    for (const auto& c : cases) {
        writeAll(path, c.file);
        int code = 0;
        EXPECT_FALSE(mediaDecodeWithOldVersionFormat(kKey, path, &code)) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
    int code = 0;
    EXPECT_FALSE(mediaDecodeWithOldVersionFormat(kKey, tmpPath("missing"), &code));
    // A missing file gives the reader's code 32, whereas encryptFileHeadInPlace reports 3 for one.
    EXPECT_EQ(code, 32);
}

// The tail must decipher to exactly the head it replaced: a wrong key whose last deciphered byte
// happens to look like padding is still refused.
TEST_F(HeadFormat, WrongKeysAreRefused) {
    const std::string path = tmpPath("pic");
    // At 300 bytes the whole picture is in the tail, at 5000 just its first 1024, so both tail
    // lengths are tried.
    for (std::size_t size : {std::size_t(300), std::size_t(5000)}) {
        const fnd::Data plain = randomBytes(size, 21);
        int code = -1;
        storeMediaWithFormat(plain, kKey, path, &code);
        ASSERT_EQ(code, 0);
        int accepted = 0;
        // About one wrong key in sixteen yields a last byte from 1 to 16, some 25 of these 400, so
        // a reader that looked no further than that would be caught here.
        for (int i = 0; i < 400; ++i) {
            int c = 0;
            if (mediaDecodeWithOldVersionFormat("wrong-" + std::to_string(i), path, &c))
                ++accepted;
            else
                EXPECT_EQ(c, 2);
        }
        EXPECT_EQ(accepted, 0) << size << "-byte picture";
        EXPECT_EQ(mediaDecodeWithOldVersionFormat(kKey, path, &code), plain);
    }
}

TEST(SafeBoxFolders, UnderTheLibraryFolder) {
    const std::string root = fnd::path::join(fnd::Sandbox::library(), ".zadividav");
    // A vault an earlier test of this process opened locks as the sandbox changes, which empties
    // (and so makes) its temporary folder here: what is asked of this test is that naming the
    // folders makes none.
    std::filesystem::remove_all(root);
    EXPECT_EQ(imageFolderPath(), root + "/.image");
    EXPECT_EQ(imageFullScreenFolderPath(), root + "/.imagefullscreen");
    EXPECT_EQ(imageThumbFolderPath(), root + "/.imagethumb");
    EXPECT_EQ(imageDecryptFolderPath(), root + "/.imagedecrypt");
    // The names do not follow one pattern: media goes to .temp, and .videoThumb has a capital that
    // .imagethumb lacks. Vaults already on disk are found by these exact names.
    EXPECT_EQ(mediaFolderPath(), root + "/.temp");
    EXPECT_EQ(videoFolderPath(), root + "/.video");
    EXPECT_EQ(videoThumbFolderPath(), root + "/.videoThumb");
    EXPECT_EQ(audioFolderPath(), root + "/.audio");
    EXPECT_EQ(noteFolderPath(), root + "/.note");
    // Checked last, after the folder functions above have run, since any of them might have
    // created the root.
    EXPECT_FALSE(fnd::FileManager::fileExists(root));
}

}  // namespace
