// Kill tests of the in-place conversions: a child process converts a file and is killed dead at each
// step; the next start (or the next access) must find the file finished or put back, never half made.
#include <gtest/gtest.h>

#include "Foundation/FileManager.h"
#include "support/KillAt.h"
#include "VaultTestSupport.h"
#include "ZadiviDav/Data/AudioEncodeFile.h"
#include "ZadiviDav/Data/Data+SafeBox.h"
#include "ZadiviDav/Data/InPlaceJournal.h"

namespace {

class InPlaceKill : public VaultTest {
protected:
    static int recordsLeft() {
        int n = 0;
        for (const auto& name : fnd::FileManager::contentsOfDirectory(InPlaceJournal::folder()))
            if (name.size() > 7 && name.compare(name.size() - 7, 7, ".intent") == 0) ++n;
        return n;
    }

    // What a kill at each step leaves, and what recovery makes of it.
    struct Step {
        const char* name;
        bool tailOnly;  // the kill leaves the tail appended and the plain head: neither form
        bool finished;  // recovery finishes the conversion (else the plain original comes back)
        bool cutTail = false;  // stands for a kill while appending: the tail is cut to half
    };

    // Runs each step twice: recovered at start (recoverAll) and on the first access (`read`).
    template <class Convert, class Decode>
    void killAtEachStep(const std::vector<Step>& steps, const fnd::Data& original, Convert convert, Decode read) {
        const std::string path = tmpPath("converting");
        for (const Step& step : steps) {
            for (bool atStart : {true, false}) {
                SCOPED_TRACE(std::string(step.name) + (step.cutTail ? " (tail cut)" : "") +
                             (atStart ? " / at start" : " / on access"));
                writeAll(path, original);
                ASSERT_NE(kill_test::runKilledAt(step.name, [&] { convert(path); }), 0) << "not killed there";
                ASSERT_EQ(recordsLeft(), 1);
                if (step.cutTail) {
                    auto f = fnd::FileHandle::open(path, fnd::FileHandle::Mode::Update);
                    ASSERT_TRUE(f && f->truncate(original.size() + (f->length() - original.size()) / 2));
                }
                const fnd::Data left = readAll(path);
                const bool plainHeadAndTail = left.size() > original.size() &&
                                              std::equal(original.begin(), original.end(), left.begin());
                EXPECT_EQ(plainHeadAndTail, step.tailOnly);

                if (atStart) {
                    EXPECT_EQ(InPlaceJournal::recoverAll(), 1);
                }
                auto plain = read(path);  // an access recovers first when the start did not
                if (step.finished) {
                    ASSERT_TRUE(plain) << "not finished";
                    EXPECT_EQ(*plain, original);
                } else {
                    EXPECT_FALSE(plain);
                    EXPECT_EQ(readAll(path), original) << "not put back";
                }
                EXPECT_EQ(recordsLeft(), 0);
            }
        }
    }
};

}  // namespace

TEST_F(InPlaceKill, PictureHeadConversion) {
    const fnd::Data original = randomBytes(5000, 31);
    killAtEachStep(
        {
            {"head-in-place.recorded", false, false},
            {"head-in-place.tail-written", true, false, true},
            {"head-in-place.tail-written", true, true},
            {"head-in-place.tail-synced", true, true},
            {"head-in-place.head-written", false, true},
        },
        original, [](const std::string& path) { encryptFileHeadInPlace(path.c_str(), kKey); },
        [](const std::string& path) {
            int code = 0;
            return mediaDecodeWithOldVersionFormat(kKey, path, &code);
        });
}

TEST_F(InPlaceKill, ContainerConversion) {
    const fnd::Data original = randomBytes(20000, 32);
    killAtEachStep(
        {
            {"container-in-place.recorded", false, false},
            {"container-in-place.tail-written", true, false, true},
            {"container-in-place.tail-written", true, true},
            {"container-in-place.tail-synced", true, true},
            {"container-in-place.head-written", false, true},
        },
        original, [](const std::string& path) { AudioEncodeFile::convertAudioWithPath(path, kKey, 2); },
        [](const std::string& path) {
            int error = 0;
            return AudioEncodeFile::audioConvertorWithPath(path, kKey, 2, &error);
        });
}

// A finished conversion reads the same whether or not it was cut short and finished later.
TEST_F(InPlaceKill, FinishedLaterMatchesAnUninterruptedConversion) {
    const fnd::Data original = randomBytes(3000, 33);
    const std::string whole = tmpPath("whole"), killed = tmpPath("killed");
    writeAll(whole, original);
    writeAll(killed, original);
    ASSERT_EQ(encryptFileHeadInPlace(whole.c_str(), kKey), 0);
    ASSERT_NE(kill_test::runKilledAt("head-in-place.tail-synced",
                                     [&] { encryptFileHeadInPlace(killed.c_str(), kKey); }),
              0);
    EXPECT_EQ(InPlaceJournal::recoverAll(), 1);
    EXPECT_EQ(readAll(killed), readAll(whole));
}

// Records that do not check out are dropped, and the files they name stay as they are.
TEST_F(InPlaceKill, DamagedOrForeignRecordsLeaveFilesAlone) {
    const fnd::Data original = randomBytes(3000, 34);
    const std::string path = tmpPath("pic");
    writeAll(path, original);
    ASSERT_NE(kill_test::runKilledAt("head-in-place.tail-synced", [&] { encryptFileHeadInPlace(path.c_str(), kKey); }), 0);
    const fnd::Data halfMade = readAll(path);
    const std::string record = fnd::path::join(InPlaceJournal::folder(),
                                               fnd::FileManager::contentsOfDirectory(InPlaceJournal::folder()).at(0));
    fnd::Data bytes = readAll(record);
    bytes[20] ^= 1;  // the original length, under the record's digest
    writeAll(record, bytes);
    EXPECT_EQ(InPlaceJournal::recoverAll(), 0);
    EXPECT_EQ(readAll(path), halfMade);
    EXPECT_TRUE(fnd::FileManager::contentsOfDirectory(InPlaceJournal::folder()).empty());

    // A file that changed since (here: grew past original and tail) is not touched.
    writeAll(path, original);
    ASSERT_NE(kill_test::runKilledAt("head-in-place.tail-synced", [&] { encryptFileHeadInPlace(path.c_str(), kKey); }), 0);
    fnd::Data grown = readAll(path);
    grown.resize(grown.size() + 100, 7);
    writeAll(path, grown);
    EXPECT_EQ(InPlaceJournal::recover(path), InPlaceJournal::Outcome::LeftAlone);
    EXPECT_EQ(readAll(path), grown);
    EXPECT_EQ(InPlaceJournal::recover(path), InPlaceJournal::Outcome::NoRecord);
}

// A conversion cut short once its tail was durable (before or after its new head was written),
// found while its file or its record fails reads: nothing is done (the record dropped would leave
// the file half made, the tail cut off after the head went would lose the file's first bytes), a
// reader says the read failed, and the record stays for the next try, which finishes the conversion.
TEST_F(InPlaceKill, ARecordOrFileThatFailsAReadIsLeftForLater) {
    const fnd::Data original = randomBytes(3000, 35);
    const std::string path = tmpPath("pic");
    for (const char* step : {"head-in-place.tail-synced", "head-in-place.head-written"})
        for (const bool recordFails : {false, true})
            for (const bool atStart : {false, true}) {
                SCOPED_TRACE(std::string(step) + (recordFails ? " / the record" : " / the file") +
                             (atStart ? " / at start" : " / on access"));
                writeAll(path, original);
                ASSERT_NE(kill_test::runKilledAt(step, [&] { encryptFileHeadInPlace(path.c_str(), kKey); }), 0);
                ASSERT_EQ(recordsLeft(), 1);
                const fnd::Data halfMade = readAll(path);
                const std::string record =
                    fnd::path::join(InPlaceJournal::folder(), fnd::FileManager::contentsOfDirectory(InPlaceJournal::folder()).at(0));
                ASSERT_TRUE(fnd::setReadFault(recordFails ? record : path, true));
                if (atStart) {
                    EXPECT_EQ(InPlaceJournal::recoverAll(), 0);
                }
                int code = 0;
                EXPECT_FALSE(mediaDecodeWithOldVersionFormat(kKey, path, &code));
                EXPECT_EQ(code, SafeBoxCode::kReadFailed);
                fnd::clearReadFault();
                EXPECT_EQ(readAll(path), halfMade);
                EXPECT_EQ(recordsLeft(), 1);

                EXPECT_EQ(InPlaceJournal::recover(path), InPlaceJournal::Outcome::Finished);
                EXPECT_EQ(mediaDecodeWithOldVersionFormat(kKey, path, &code), original);
                EXPECT_EQ(recordsLeft(), 0);
            }
}
