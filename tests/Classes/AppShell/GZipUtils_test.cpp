/*
 * Tests packing and unpacking, both in memory and from file to file. The memory tests use two
 * fixed streams from other programs and generated data, while the file tests work in one folder of
 * the sandbox through the small helpers below. A failure shows as a null result or as false, and
 * must leave an existing target as it was. Several tests compare the whole folder listing to catch
 * leftover temporary files, so they need that folder to be empty when they start.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppShell/GZipUtils.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"

namespace {

using Bytes = GZipUtils::Bytes;

// "hello, gzip\n" as written by `gzip -n`.
const Bytes kGzip = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0xd7,
                     0x51, 0x48, 0xaf, 0xca, 0x2c, 0xe0, 0x02, 0x00, 0x86, 0x1f, 0x82, 0xa4, 0x0c, 0x00, 0x00, 0x00};
// "hello, zlib\n" as written by Python's zlib.compress.
const Bytes kZlib = {0x78, 0x9c, 0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0xd7, 0x51, 0xa8,
                     0xca, 0xc9, 0x4c, 0xe2, 0x02, 0x00, 0x1c, 0xce, 0x04, 0x1c};

Bytes gzipTestBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A linear congruential generator with a fixed seed, so the same size gives the same bytes on each
// run. The multiplication wraps modulo 2^32 by design, and the upper bits are used because the low
// bits of such a generator repeat in short cycles. The output is limited to the letters a to g.
Bytes sample(std::size_t n) {
    Bytes b(n);
    std::uint32_t x = 12345;
    for (auto& c : b) {
        x = x * 1103515245 + 12345;
        c = std::uint8_t((x >> 16) % 7 + 'a');  // compressible, not trivially so
    }
    return b;
}

// The folder is created on each call, so a path from inLib can be written to at once.
std::string folder() {
    const std::string dir = fnd::path::join(fnd::Sandbox::library(), "gz");
    fnd::FileManager::createDirectory(dir);
    return dir;
}
std::string inLib(const std::string& name) { return fnd::path::join(folder(), name); }

// A failed ASSERT returns from this helper only; the calling test runs on.
void put(const std::string& path, const Bytes& b) { ASSERT_TRUE(fnd::FileManager::writeFile(path, b)); }
// A missing file reads as empty, so check the result of the call that writes it before comparing
// with empty Bytes.
Bytes get(const std::string& path) { return fnd::FileManager::readFile(path).value_or(Bytes{}); }

// What the test folder holds: no temporary leftovers.
std::vector<std::string> libraryFiles() { return fnd::FileManager::contentsOfDirectory(folder()); }

TEST(GZipUtils, DecompressesGzipAndZlibStreams) {
    EXPECT_EQ(GZipUtils::GZipUnCompressData(kGzip), gzipTestBytes("hello, gzip\n"));
    EXPECT_EQ(GZipUtils::GZipUnCompressData(kZlib), gzipTestBytes("hello, zlib\n"));
    EXPECT_EQ(GZipUtils::GZipUnCompressData(Bytes{}), Bytes{});
}

TEST(GZipUtils, EveryTruncationAndDamageGivesNull) {
    const Bytes big = GZipUtils::GZipCompressData(sample(100000));
    for (const Bytes* stream : {&kGzip, &kZlib, &big}) {
        // The short streams are cut at every length and the large one at every 97th, to keep the
        // test quick. The cut one byte before the end is tried separately, since the step could
        // miss it. Counting starts at 1 because empty input is valid and gives empty output.
        for (std::size_t n = 1; n < stream->size(); n += (stream->size() > 100 ? 97 : 1)) {
            EXPECT_FALSE(GZipUtils::GZipUnCompressData(Bytes(stream->begin(), stream->begin() + n))) << n;
        }
        EXPECT_FALSE(GZipUtils::GZipUnCompressData(Bytes(stream->begin(), stream->end() - 1)));
    }
    Bytes badCrc = kGzip;
    // A gzip stream ends with four CRC bytes and four length bytes, so the sixth byte from the end
    // lies in the CRC. A zlib stream ends with its Adler-32 checksum, which is why the last byte
    // is enough below.
    badCrc[kGzip.size() - 6] ^= 1;
    EXPECT_FALSE(GZipUtils::GZipUnCompressData(badCrc));
    Bytes badAdler = kZlib;
    badAdler.back() ^= 1;
    EXPECT_FALSE(GZipUtils::GZipUnCompressData(badAdler));
    // In memory, data without a known header is refused, whereas the file version copies such a
    // file unchanged.
    EXPECT_FALSE(GZipUtils::GZipUnCompressData(gzipTestBytes("plain text, not compressed")));
}

TEST(GZipUtils, InMemoryRoundTripAndSizeCap) {
    for (std::size_t n : {0u, 1u, 1024u, 300000u}) {
        const Bytes plain = sample(n);
        const Bytes packed = GZipUtils::GZipCompressData(plain);
        // A gzip stream has at least a 10-byte header and an 8-byte trailer, even for empty input.
        ASSERT_GE(packed.size(), 18u);
        EXPECT_EQ(packed[0], 0x1f);
        EXPECT_EQ(packed[1], 0x8b);
        EXPECT_EQ(GZipUtils::GZipUnCompressData(packed), plain) << n;
    }
    // The cap applies to the unpacked size and is inclusive: 1048576 zeros pass with a cap of
    // 1048576 and give null with 1048575, although they pack into less than 2000 bytes.
    const Bytes zeros = GZipUtils::GZipCompressData(Bytes(1 << 20, 0));
    EXPECT_LT(zeros.size(), 2000u);
    EXPECT_FALSE(GZipUtils::GZipUnCompressData(zeros, (1 << 20) - 1));
    EXPECT_EQ(GZipUtils::GZipUnCompressData(zeros, 1 << 20)->size(), std::size_t(1) << 20);
}

TEST(GZipUtils, FileRoundTripReadableByTheGzipTool) {
    const Bytes plain = sample(200000);
    put(inLib("a.txt"), plain);
    ASSERT_TRUE(GZipUtils::GZipCompressFile(inLib("a.txt"), inLib("a.gz")));
    EXPECT_EQ(GZipUtils::GZipUnCompressData(get(inLib("a.gz"))), plain);
    ASSERT_TRUE(GZipUtils::GZipUnCompressFile(inLib("a.gz"), inLib("b.txt")));
    EXPECT_EQ(get(inLib("b.txt")), plain);
    EXPECT_EQ(libraryFiles(), (std::vector<std::string>{"a.gz", "a.txt", "b.txt"}));

    // The skip stands after the checks that need no outside program, so those run on every
    // machine.
    if (std::system("gzip --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gzip tool";
    // The single quotes keep a sandbox path with spaces in one piece for the shell.
    const std::string cmd = "gzip -dc '" + inLib("a.gz") + "' > '" + inLib("c.txt") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(get(inLib("c.txt")), plain);
    put(inLib("d.gz"), kGzip);
    ASSERT_TRUE(GZipUtils::GZipUnCompressFile(inLib("d.gz"), inLib("d.txt")));
    EXPECT_EQ(get(inLib("d.txt")), gzipTestBytes("hello, gzip\n"));
}

// Packed and unpacked copies hold contacts and calendars: the owner's alone whatever the umask.
TEST(GZipUtils, WrittenFilesAreTheOwnersAloneWhateverTheUmask) {
    // With a umask of 0 nothing trims the file mode, so only a mode chosen by the code itself can
    // give owner-only files. The results are kept in variables and asserted after the umask is
    // restored, because a failing ASSERT would return early and leave the whole process with a
    // umask of 0.
    const mode_t umaskBefore = ::umask(0);
    put(inLib("a.txt"), sample(1000));
    const bool packed = GZipUtils::GZipCompressFile(inLib("a.txt"), inLib("a.gz"));
    const bool unpacked = packed && GZipUtils::GZipUnCompressFile(inLib("a.gz"), inLib("b.txt"));
    ::umask(umaskBefore);
    ASSERT_TRUE(unpacked);
    for (const char* name : {"a.gz", "b.txt"})
        EXPECT_EQ(std::filesystem::status(inLib(name)).permissions(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << name;
}

TEST(GZipUtils, EmptyFileAndPlainFile) {
    put(inLib("empty"), Bytes{});
    ASSERT_TRUE(GZipUtils::GZipCompressFile(inLib("empty"), inLib("empty.gz")));
    // An empty file still packs into a complete stream, and unpacking it gives an empty value
    // rather than null.
    EXPECT_EQ(GZipUtils::GZipUnCompressData(get(inLib("empty.gz"))), Bytes{});
    ASSERT_TRUE(GZipUtils::GZipUnCompressFile(inLib("empty.gz"), inLib("empty.out")));
    EXPECT_EQ(get(inLib("empty.out")), Bytes{});
    // zlib reads a file without a gzip header as it stands.
    put(inLib("plain"), gzipTestBytes("not compressed"));
    ASSERT_TRUE(GZipUtils::GZipUnCompressFile(inLib("plain"), inLib("plain.out")));
    EXPECT_EQ(get(inLib("plain.out")), gzipTestBytes("not compressed"));
}

TEST(GZipUtils, FailuresLeaveTheTargetAsItWas) {
    const Bytes packed = GZipUtils::GZipCompressData(sample(50000));
    put(inLib("cut.gz"), Bytes(packed.begin(), packed.begin() + packed.size() / 2));
    Bytes badCrc = packed;
    // This flips a bit in the last CRC byte. The checksum can be compared only after all data is
    // unpacked, so the output must be kept away from the target until then.
    badCrc[packed.size() - 5] ^= 0x40;
    put(inLib("crc.gz"), badCrc);
    put(inLib("target"), gzipTestBytes("precious"));

    EXPECT_FALSE(GZipUtils::GZipUnCompressFile(inLib("cut.gz"), inLib("target")));
    EXPECT_FALSE(GZipUtils::GZipUnCompressFile(inLib("crc.gz"), inLib("target")));
    EXPECT_FALSE(GZipUtils::GZipUnCompressFile(inLib("missing.gz"), inLib("target")));
    EXPECT_FALSE(GZipUtils::GZipUnCompressFile(folder(), inLib("target")));  // a folder
    EXPECT_FALSE(GZipUtils::GZipCompressFile(inLib("missing"), inLib("target")));
    EXPECT_FALSE(GZipUtils::GZipCompressFile(folder(), inLib("target")));
    EXPECT_EQ(get(inLib("target")), gzipTestBytes("precious"));

    EXPECT_FALSE(GZipUtils::GZipCompressFile(inLib("target"), inLib("no/such/folder/t.gz")));
    EXPECT_FALSE(GZipUtils::GZipUnCompressFile(inLib("cut.gz"), inLib("no/such/folder/t")));
    // Only the three files written above may remain, so neither a half-written output nor a
    // temporary file survives a failure.
    EXPECT_EQ(libraryFiles(), (std::vector<std::string>{"crc.gz", "cut.gz", "target"}));
}

// A file that unpacks to more than its cap is refused whole, the target untouched, however small
// it is packed; right at the cap it unpacks.
TEST(GZipUtils, UnpackingAFileStopsAtItsCap) {
    const Bytes plain = sample(100000);
    put(inLib("a.gz"), GZipUtils::GZipCompressData(plain));
    put(inLib("target"), gzipTestBytes("precious"));
    EXPECT_FALSE(GZipUtils::GZipUnCompressFile(inLib("a.gz"), inLib("target"), plain.size() - 1));
    EXPECT_EQ(get(inLib("target")), gzipTestBytes("precious"));
    EXPECT_TRUE(GZipUtils::GZipUnCompressFile(inLib("a.gz"), inLib("target"), plain.size()));
    EXPECT_EQ(get(inLib("target")), plain);

    // Neither the refused call nor the successful one leaves a temporary file.
    EXPECT_EQ(libraryFiles(), (std::vector<std::string>{"a.gz", "target"}));
}

}  // namespace
