/*
 * Converts plain files into enciphered containers, from memory or in place, and checks that every
 * reader gives the same bytes back. A container written here starts with a 40-byte prefix, a
 * 32-bit header length and an enciphered header; the plain bytes beyond the head follow, then the
 * enciphered head and an 8-byte end mark. The header records where the enciphered head lies, so
 * the readers need it before they can restore the start of the file. Most tests write a container,
 * inspect its header and hand it to a shared round-trip check; the rest provoke failures and
 * compare return codes and what is left on disk.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "support/Fixtures.h"
#include "VaultTestSupport.h"
#include "ZadiviDav/Data/AudioEncodeFile.h"
#include "ZadiviDav/Data/Data+SafeBox.h"
#include "ZadiviDav/Data/MutableData+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"

namespace {

// Helpers shared by the container tests; all of them work with the one key kKey.
class Container : public VaultTest {
protected:
    // A header that does not parse is reported here and comes back as an empty HeaderInfo, so the
    // caller's comparisons fail instead of reading an absent value. EXPECT is used because ASSERT
    // cannot return from a function with a result.
    static AudioEncodeFile::HeaderInfo header(const std::string& path) {
        auto file = fnd::FileHandle::open(path, fnd::FileHandle::Mode::Read);
        EXPECT_TRUE(file);
        auto info = AudioEncodeFile::parserFileHeaderWithFileHandle(*file, kKey, 1);
        EXPECT_TRUE(info);
        return info.value_or(AudioEncodeFile::HeaderInfo{});
    }

    // Reads a big-endian number, such as the header length at offset 40; the caller must make sure
    // that four bytes exist from that offset on.
    static std::uint32_t be32(const fnd::Data& d, std::size_t at) {
        return std::uint32_t(d[at]) << 24 | std::uint32_t(d[at + 1]) << 16 | std::uint32_t(d[at + 2]) << 8 | d[at + 3];
    }

    // The plain file read where it lies, in pieces of growing size that cross the head's end; none
    // when the container is not whole.
    static std::optional<fnd::Data> readInPlace(const std::string& container, int* error) {
        auto reader = AudioEncodeFile::openPlain(container, kKey, error);
        if (!reader) return std::nullopt;
        // Five bytes more than the reader claims to hold, so that one running past its stated size
        // yields a longer result and fails the comparison.
        fnd::Data out(std::size_t(reader->size()) + 5);
        std::size_t at = 0;
        // The steps run 1, 5, 13, 29 and so on. With full reads the offset reaches 996 after eight
        // of them, and the next step of 1021 spans the head's end at 1024.
        for (std::size_t step = 1; at < out.size(); step = step * 2 + 3) {
            const long got = reader->read(at, out.data() + at, std::min(step, out.size() - at));
            // Zero ends the loop at the end of the data and a negative result ends it on failure;
            // either way only the bytes received so far are returned.
            if (got <= 0) break;
            at += std::size_t(got);
        }
        out.resize(at);
        return out;
    }

    // The readers give back the plain bytes; the container is left as it was.
    void expectReadsBack(const std::string& container, const fnd::Data& plain) {
        const fnd::Data before = readAll(container);
        // Starts at a value that does not mean success, so a reader that forgets to set the code
        // is noticed.
        int error = -1;
        EXPECT_EQ(AudioEncodeFile::audioConvertorWithPath(container, kKey, 2, &error), plain);
        EXPECT_EQ(error, 0);
        // Read where it lies only when whole (a hand-made container may lack the end mark).
        const bool whole = AudioEncodeFile::isWholeContainer(container, kKey);
        error = -1;
        // A container that is not whole must be refused with 32 here, although the two readers
        // that decode everything still accept it.
        EXPECT_EQ(readInPlace(container, &error), whole ? std::optional(plain) : std::nullopt);
        EXPECT_EQ(error, whole ? 0 : 32);
        const std::string out = tmpPath("plain-out");
        EXPECT_EQ(AudioEncodeFile::audioConvertorWithPath(container, out, kKey, 2), 0);
        EXPECT_EQ(readAll(out), plain);
        EXPECT_EQ(readAll(container), before);
    }
};

TEST_F(Container, WholeFileOf1024Bytes) {
    const fnd::Data plain = randomBytes(1024, 1);
    const std::string path = tmpPath("clip.mov");
    writeAll(path, plain);
    ASSERT_EQ(AudioEncodeFile::convertAudioWithPath(path, kKey, 2), 0);
    const fnd::Data file = readAll(path);
    auto info = header(path);
    // The enciphered head is appended where the plain file ended, at 1024. Its length is 1040
    // because padding adds a full 16-byte block to 1024 bytes, so the file is 1024 + 1040 + 8 =
    // 2072 bytes long.
    EXPECT_EQ(info.position, 1024u);
    EXPECT_EQ(info.enclength, 1040u);
    EXPECT_EQ(info.encblocklength, 1024u);
    ASSERT_EQ(file.size(), 1024u + 1040 + 8);
    EXPECT_EQ(fnd::Data(file.end() - 8, file.end()), AudioEncodeFile::getEndFileData());
    std::uint8_t prefix[40];
    makeContainerPrefix(prefix);
    EXPECT_TRUE(std::equal(prefix, prefix + 40, file.begin()));
    // The enciphered header: 192 bytes plus name and path, padded to whole blocks.
    const std::size_t plainHeader = 192 + 8 + path.size();
    // The length sits right behind the prefix. With a path of 45 bytes the plain header is 192 + 8
    // + 45 = 245 bytes, and 245 + 16 - 5 = 256.
    EXPECT_EQ(be32(file, 40), plainHeader + 16 - plainHeader % 16);
    expectReadsBack(path, plain);
}

TEST_F(Container, FileOf1025BytesIsConvertedInPlace) {
    const fnd::Data plain = randomBytes(1025, 2);
    const std::string path = tmpPath("clip2.mov");
    writeAll(path, plain);
    ASSERT_EQ(AudioEncodeFile::convertAudioWithPath(path, kKey, 2), 0);
    const fnd::Data file = readAll(path);
    EXPECT_EQ(header(path).position, 1025u);
    ASSERT_EQ(file.size(), 1025u + 1040 + 8);
    // The single byte beyond the head stays in the clear at its old offset, and the enciphered
    // head follows it at 1025.
    EXPECT_EQ(file[1024], plain[1024]);
    expectReadsBack(path, plain);
}

TEST_F(Container, RoundTripsThroughEveryWriter) {
    // The sizes lie on both sides of the 16-byte cipher block and of the 1024-byte head, with
    // larger files that have a long plain tail.
    for (std::size_t n : {1, 15, 16, 300, 1023, 1024, 1025, 5000, 70000}) {
        const fnd::Data plain = randomBytes(n, unsigned(n));
        const std::string inMemory = tmpPath("m" + std::to_string(n));
        ASSERT_EQ(AudioEncodeFile::convertAudioData(plain, inMemory, kKey, 3), 0) << n;
        expectReadsBack(inMemory, plain);
        const std::string inPlace = tmpPath("p" + std::to_string(n));
        writeAll(inPlace, plain);
        ASSERT_EQ(AudioEncodeFile::convertAudioWithPath(inPlace, kKey, 3), 0) << n;
        expectReadsBack(inPlace, plain);
        // A head area larger than a small file: the position is the end of the header.
        if (n < 300) {
            EXPECT_GT(header(inMemory).position.value_or(0), n);
        }
    }
}

TEST_F(Container, HeaderOfAWholeNumberOfBlocksGetsAFullPadBlock) {
    // 192 + name + path is a multiple of 16: the enciphered header is 16 bytes longer.
    std::string folder = fnd::Sandbox::tmp();
    // The name counts twice, alone and within the path, so its length cannot change whether the
    // sum is odd. Only the folder can, and joining "ab" adds three characters, which turns an even
    // length into an odd one.
    if (folder.size() % 2 == 0) {
        folder = fnd::path::join(folder, "ab");  // 192 + 2 * name + folder + 1 must be even
        ASSERT_TRUE(fnd::FileManager::createDirectory(folder));
    }
    // Rounds up to a multiple of 16 that leaves at least ten characters for the name. With a
    // folder of 21 characters the total is 240 and the name gets (240 - 193 - 21) / 2 = 13; check:
    // 192 + 13 + 35 = 240.
    const std::size_t total = (192 + folder.size() + 1 + 2 * 10 + 15) / 16 * 16;
    const std::string name = std::string((total - 193 - folder.size()) / 2, 'x');
    const std::string path = fnd::path::join(folder, name);
    ASSERT_EQ(192 + name.size() + path.size(), total);
    ASSERT_EQ(AudioEncodeFile::convertAudioData(randomBytes(2000, 4), path, kKey, 2), 0);
    EXPECT_EQ(be32(readAll(path), 40), total + 16);
}

TEST_F(Container, LongPathGrowsTheHeadInsteadOfOverwritingTheBody) {
    // Name and path of some 800 bytes: the header no longer fits in a 1024-byte head.
    std::string folder = fnd::Sandbox::tmp();
    // Several folders are needed because a single path component is limited to 255 bytes on common
    // file systems.
    for (int i = 0; i < 3; ++i) {
        folder = fnd::path::join(folder, std::string(150, char('a' + i)));
        ASSERT_TRUE(fnd::FileManager::createDirectory(folder));
    }
    const std::string path = fnd::path::join(folder, std::string(200, 'v') + ".mov");
    const fnd::Data plain = randomBytes(6000, 6);
    writeAll(path, plain);
    ASSERT_EQ(AudioEncodeFile::convertAudioWithPath(path, kKey, 2), 0);
    auto info = header(path);
    // The three folders add 453 bytes, and the name of 204 counts twice, so with the fixed 192 the
    // header passes 1024 before the temporary folder is even counted.
    EXPECT_GT(info.encblocklength.value_or(0), 1024u);
    expectReadsBack(path, plain);
    const std::string path2 = path + "2";
    ASSERT_EQ(AudioEncodeFile::convertAudioData(plain, path2, kKey, 2), 0);
    expectReadsBack(path2, plain);
}

TEST_F(Container, LittleEndianContainerIsRead) {
    // Built by hand the way a writer with flag 0 lays it out: every number little-endian.
    const fnd::Data plain = randomBytes(3000, 9);
    const std::uint64_t B = 1024;
    // The first 1024 bytes are enciphered apart and later appended; padding makes them 1040 bytes.
    fnd::Data head = mediaEncodeWithFormat(fnd::Data(plain.begin(), plain.begin() + B), kKey);
    // Writes one item of 20 bytes: a 4-byte tag, an 8-byte length that is always 8 here, and an
    // 8-byte value, each with its lowest byte first.
    auto item = [](fnd::Data& d, std::uint32_t tag, std::uint64_t v) {
        for (int i = 0; i < 4; ++i) d.push_back(std::uint8_t(tag >> (8 * i)));
        for (int i = 0; i < 8; ++i) d.push_back(std::uint8_t(std::uint64_t(8) >> (8 * i)));
        for (int i = 0; i < 8; ++i) d.push_back(std::uint8_t(v >> (8 * i)));
    };
    fnd::Data tlv;
    // The three values are the head's plain size, its enciphered length and its offset. The offset
    // equals plain.size(), because 1024 bytes of head area and 1976 of tail come before it.
    item(tlv, 0x00002001, B);
    item(tlv, 0x00003001, head.size());
    item(tlv, 0x00003102, plain.size());
    fnd::Data encHeader = mediaEncodeWithFormat(tlv, kKey);
    fnd::Data file(40);
    makeContainerPrefix(file.data());
    // Byte 23 of the prefix is the byte-order flag; 0 makes the reader take the numbers that
    // follow as little-endian.
    file[23] = 0;
    for (int i = 0; i < 4; ++i) file.push_back(std::uint8_t(encHeader.size() >> (8 * i)));
    file.insert(file.end(), encHeader.begin(), encHeader.end());
    // Fills the head area with zeros up to 1024. The header must fit in it, or resize would cut it
    // off; here 60 bytes of items become 64, which end at 40 + 4 + 64 = 108.
    file.resize(B, 0);
    file.insert(file.end(), plain.begin() + B, plain.end());
    // No end mark follows the head, so the round-trip check lets isWholeContainer decide what the
    // in-place reader should do.
    file.insert(file.end(), head.begin(), head.end());
    const std::string path = tmpPath("le");
    writeAll(path, file);
    expectReadsBack(path, plain);
}

TEST_F(Container, JpegDetectionOnRealFiles) {
    struct Case {
        const char* name;
        fnd::Data data;
        bool jpeg;
    };
    const Case cases[] = {
        {"JFIF file", readAll(fixturePath("vault/jfif-small.jpg")), true},
        {"Exif file", readAll(fixturePath("vault/exif-long-header.jpg")), true},
        {"APP0 marker at byte 0", fnd::Data{0xFF, 0xE0, 0x00, 0x10, 'J', 'F'}, false},
        {"JPEG without APP0 or APP1", fnd::Data{0xFF, 0xD8, 0xFF, 0xDB, 0, 0x43}, false},
        {"too short", fnd::Data{0xFF, 0xD8, 0xFF}, false},
    };
    // The marker counts only behind the start-of-image bytes: FF E0 at offset 0 is refused, and so
    // is a JPEG whose first segment is FF DB.
    for (const auto& c : cases) {
        // An empty fixture would make the detection result meaningless, so it stops the test
        // first.
        ASSERT_FALSE(c.data.empty()) << c.name;
        EXPECT_EQ(AudioEncodeFile::isAudioSbfWithData(c.data), c.jpeg) << c.name;
    }
}

TEST_F(Container, JpegThumbnailsKeepEveryHeaderSegmentEnciphered) {
    // Start-of-scan ends at 611 in the JFIF file and at 4603 in the Exif one (tools/vault).
    struct Case {
        const char* fixture;
        std::uint64_t block;
    };
    // The head reaches to the end of the start-of-scan segment but is never below 1024: 611 gives
    // 1024, while 4603 is used as it is.
    for (auto c : {Case{"vault/jfif-small.jpg", 1024}, Case{"vault/exif-long-header.jpg", 4603}}) {
        const fnd::Data jpeg = readAll(fixturePath(c.fixture));
        const std::string path = tmpPath("thumb");
        int code = -1;
        const std::uint64_t stored = storeMediaWithFormat(jpeg, kKey, path, &code, 1);
        EXPECT_EQ(stored, fnd::FileManager::fileSize(path));
        ASSERT_EQ(code, 0) << c.fixture;
        EXPECT_EQ(header(path).encblocklength, c.block) << c.fixture;
        code = -1;
        EXPECT_EQ(mediaDecodeWithFormat(kKey, path, &code), jpeg);
        EXPECT_EQ(code, 0);
        // Starts with a stray byte to show that decoding replaces the buffer's contents instead of
        // appending to them.
        fnd::Data into{7};
        EXPECT_TRUE(initMediaDecodeDataWithLastFormat(into, kKey, path, nullptr));
        EXPECT_EQ(into, jpeg);

        const std::string inPlace = tmpPath("thumb-in-place");
        writeAll(inPlace, jpeg);
        ASSERT_EQ(AudioEncodeFile::convertAudioSfbWithPath(inPlace, kKey), 0);
        // The in-place writer must choose the same head size as the writer that works from memory.
        EXPECT_EQ(header(inPlace).encblocklength, c.block);
        expectReadsBack(inPlace, jpeg);
    }
    // A non-JPEG thumbnail goes through the plain 1024-byte writer.
    const std::string other = tmpPath("png");
    int code = -1;
    storeMediaWithFormat(randomBytes(3000, 3), kKey, other, &code, 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(header(other).encblocklength, 1024u);
}

TEST_F(Container, WriterCodes) {
    const std::string path = tmpPath("codes");
    fnd::Data noScan = readAll(fixturePath("vault/jfif-small.jpg"));
    // Turns each start-of-scan marker FF DA into FF DB, so the writer finds no end for the head.
    // It must answer 31 and leave no new file, or leave an existing one as it was.
    for (std::size_t i = 0; i + 1 < noScan.size(); ++i)
        if (noScan[i] == 0xFF && noScan[i + 1] == 0xDA) noScan[i + 1] = 0xDB;
    EXPECT_EQ(AudioEncodeFile::convertAudioSfbData(noScan, path, kKey), 31);
    EXPECT_FALSE(fnd::FileManager::fileExists(path));
    EXPECT_EQ(AudioEncodeFile::convertAudioSfbData({}, path, kKey), 32);
    writeAll(path, noScan);
    EXPECT_EQ(AudioEncodeFile::convertAudioSfbWithPath(path, kKey), 31);
    EXPECT_EQ(readAll(path), noScan);

    writeAll(path, {});
    // An empty file and an absent one give the same code, 2.
    EXPECT_EQ(AudioEncodeFile::convertAudioWithPath(path, kKey, 2), 2);
    EXPECT_EQ(AudioEncodeFile::convertAudioWithPath(tmpPath("absent"), kKey, 2), 2);

    const fnd::Data video = randomBytes(50000, 12);
    writeAll(path, video);
    // Leaves 1000 bytes above 104857600, less than the 1040 + 8 bytes that even the in-place
    // conversion appends. The writers must answer 28 without changing the file or creating a new
    // one.
    setFreeBytes(104857600 + 1000);
    EXPECT_EQ(AudioEncodeFile::convertAudioWithPath(path, kKey, 2), 28);
    EXPECT_EQ(readAll(path), video);
    EXPECT_EQ(AudioEncodeFile::convertAudioData(video, tmpPath("new"), kKey, 2), 28);
    EXPECT_FALSE(fnd::FileManager::fileExists(tmpPath("new")));
    int code = 0;
    EXPECT_EQ(storeMediaWithFormat(video, kKey, tmpPath("new"), &code, 2), 0u);
    EXPECT_EQ(code, 28);
    // Room is restored first, so that the refusal below comes from the empty key and not from lack
    // of space.
    setFreeBytes(UINT64_C(10) << 30);
    // An empty key cannot make a header: refused, the file untouched.
    EXPECT_EQ(AudioEncodeFile::convertAudioWithPath(path, "", 2), 32);
    EXPECT_EQ(readAll(path), video);
}

TEST_F(Container, InPlaceWriteThatFailsLeavesThePlainFile) {
    const fnd::Data video = randomBytes(20000, 13);
    const std::string path = tmpPath("v.mov");
    writeAll(path, video);
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process; when it is ignored,
    // the write fails with an error that the writer can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit cap = old;
    // Only the soft limit is lowered, so it can be raised again afterwards. The conversion needs
    // 1048 bytes beyond the 20000 and gets 100.
    cap.rlim_cur = 20000 + 100;  // room for part of the tail only
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cap), 0);
    int code = AudioEncodeFile::convertAudioWithPath(path, kKey, 2);
    // Limit and handler are put back before the checks, so that neither affects the rest of the
    // run.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(code, 32);
    // Equality also covers the length: the part of the tail that did fit must have been removed
    // again.
    EXPECT_EQ(readAll(path), video);
}

TEST_F(Container, ReaderCodes) {
    const fnd::Data plain = randomBytes(4000, 14);
    const std::string good = tmpPath("good");
    ASSERT_EQ(AudioEncodeFile::convertAudioData(plain, good, kKey, 2), 0);
    const std::string out = tmpPath("out");
    // The reader that writes to a file reports a missing container as 3, while the one that
    // returns the bytes reports 32.
    EXPECT_EQ(AudioEncodeFile::audioConvertorWithPath(tmpPath("absent"), out, kKey, 2), 3);
    int error = 0;
    EXPECT_FALSE(AudioEncodeFile::audioConvertorWithPath(tmpPath("absent"), kKey, 2, &error));
    EXPECT_EQ(error, 32);
    // Read where it lies, a container that cannot be opened is told apart from one not whole.
    EXPECT_FALSE(readInPlace(tmpPath("absent"), &error));
    EXPECT_EQ(error, 3);

    const std::string garbled = tmpPath("garbled");
    writeAll(garbled, randomBytes(3000, 15));
    EXPECT_EQ(AudioEncodeFile::audioConvertorWithPath(garbled, out, kKey, 2), 31);
    // With a wrong key the header does not decipher to anything readable, so the code is the same
    // 31 as for random bytes.
    EXPECT_EQ(AudioEncodeFile::audioConvertorWithPath(good, out, "wrong key", 2), 31);
    error = 0;
    EXPECT_FALSE(AudioEncodeFile::audioConvertorWithPath(good, "wrong key", 2, &error));
    EXPECT_EQ(error, 32);

    // The header reads, but the enciphered head it points at cannot be read or deciphered: 32
    // ("nothing could be read"); 31 stays for a header that does not read.
    fnd::Data cut = readAll(good);
    // The file shrinks from 4000 + 1040 + 8 = 5048 bytes to 4948, while the header still describes
    // a head running from 4000 to 5040.
    cut.resize(cut.size() - 100);  // the position now points past the end
    fnd::Data damaged = readAll(good);
    // The head's last block replaced by one that deciphers to a pad count of 0.
    fnd::Data zeroPad(16, 0x55);
    zeroPad.back() = 0;
    // Enciphering 16 bytes yields 32, because a pad block is added; only the first 16 are copied,
    // over the block just before the 8-byte end mark.
    const fnd::Data block = mediaEncodeWithFormat(zeroPad, kKey);
    std::copy(block.begin(), block.begin() + 16, damaged.end() - 8 - 16);
    for (const fnd::Data& broken : {cut, damaged}) {
        writeAll(garbled, broken);
        EXPECT_EQ(AudioEncodeFile::audioConvertorWithPath(garbled, out, kKey, 2), 32);
        EXPECT_FALSE(fnd::FileManager::fileExists(out));
        error = 0;
        EXPECT_FALSE(AudioEncodeFile::audioConvertorWithPath(garbled, kKey, 2, &error));
        EXPECT_EQ(error, 32);
        error = 0;
        EXPECT_FALSE(readInPlace(garbled, &error));
        EXPECT_EQ(error, 32);
    }
    writeAll(garbled, randomBytes(3000, 15));
    // Opening in place answers 32 even for a header that does not read, where the reader that
    // writes a file answers 31.
    EXPECT_FALSE(readInPlace(garbled, &error));
    EXPECT_EQ(error, 32);

    // An output folder that does not exist: the copy fails.
    EXPECT_EQ(AudioEncodeFile::audioConvertorWithPath(good, tmpPath("no/such/out"), kKey, 2), 4);
    // Only 10 bytes above 104857600 remain, too few for the 4000 bytes of output, so the copy is
    // refused with 28.
    setFreeBytes(104857600 + 10);
    EXPECT_EQ(AudioEncodeFile::audioConvertorWithPath(good, out, kKey, 2), 28);
    // Read where it lies, it needs no room.
    EXPECT_EQ(readInPlace(good, &error), plain);
}

TEST_F(Container, TlvItemParsing) {
    // A big-endian item of 14 bytes: the tag 0x3001 in four bytes, the length 2 in eight, then the
    // two value bytes.
    fnd::Data tlv = {0, 0, 0x30, 0x01, 0, 0, 0, 0, 0, 0, 0, 2, 0xAB, 0xCD};
    auto item = AudioEncodeFile::parserTLVItemWithTLV(tlv, 0, 1);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->first, 0x3001u);
    EXPECT_EQ(item->second, (fnd::Data{0xAB, 0xCD}));
    // A length that runs past the end, or would wrap the offset, is not taken.
    for (std::uint8_t top : {std::uint8_t(0), std::uint8_t(0xFF)}) {
        fnd::Data bad = tlv;
        bad[4] = top;
        // The length becomes 3 with two bytes left, and with 0xFF on top it is also enormous; both
        // must be refused.
        bad[11] = 3;
        EXPECT_FALSE(AudioEncodeFile::parserTLVItemWithTLV(bad, 0, 1));
    }
    // Six bytes hold the tag and only two of the eight length bytes.
    auto head = AudioEncodeFile::parserTLVItemHeaderWithTLV(fnd::Data{0, 0, 0, 7, 0, 0}, 0, 1);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->first, 7u);
    EXPECT_EQ(head->second, 0u);  // bytes past the end read as zero
    // Offset 14 is the end of the data, so there is no byte from which a header could start and
    // nothing is returned.
    EXPECT_FALSE(AudioEncodeFile::parserTLVItemHeaderWithTLV(tlv, 14, 1));
}

}  // namespace
