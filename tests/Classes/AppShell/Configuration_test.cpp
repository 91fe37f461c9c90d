/*
 * Exercises a settings store that is used through static functions and kept as a property list in
 * the library's Configuration folder. Most tests write a value, drop the store's memory with
 * restartProcess() and read again, so that what comes back must have come from the file. Others
 * spoil, lock or replace the file first and check both the values and the file left behind.
 * Problems pile up in SettingsFile until takeProblems() hands them over and empties the list, so
 * tests call it once beforehand when they go on to count reports.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "AppShell/Configuration.h"
#include "AppShell/SettingsFile.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"
#include "support/Immutable.h"

using fnd::FileManager;
using fnd::Value;

namespace {
// Drops the store's memory, as a new process would start.
void restartProcess() { fnd::Sandbox::setRoot(fnd::Sandbox::root()); }
}  // namespace

// 2147483647, the largest int, stands for "no number here" and comes back for an absent key and
// for text, even the text "5". A flag reads as 0 or 1, and a real loses its fraction: 3.9 gives 3.
TEST(Configuration, IntForKeyOnlyReadsNumbers) {
    Configuration::setObject(Value("5"), "KeyText");
    Configuration::setObject(Value(7), "KeyNumber");
    Configuration::setObject(Value(true), "KeyFlag");
    Configuration::setObject(Value(3.9), "KeyReal");
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"KeyText", 2147483647}, {"KeyNumber", 7}, {"KeyFlag", 1}, {"KeyReal", 3}, {"KeyAbsent", 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(Configuration::intForKey(c.key), c.expected) << c.key;
}

TEST(Configuration, StoredNoStillCountsAsAKey) {
    Configuration::setObject(Value(false), "KeySoundOpen");
    // A key counts by being present, not by its value, so a stored false differs from a key never
    // set.
    EXPECT_TRUE(Configuration::hasKey("KeySoundOpen"));
    EXPECT_FALSE(Configuration::hasKey("KeyNever"));
}

// The third argument selects a suffix: true stores under "KeyX_backup" and false under
// "KeyX_restore". Without it the bare name is used, which neither write touches.
TEST(Configuration, BackupAndRestoreVariantsAreSeparateKeys) {
    Configuration::setObject(Value("b"), "KeyX", true);
    Configuration::setObject(Value("r"), "KeyX", false);
    EXPECT_EQ(Configuration::objectForKey("KeyX_backup"), Value("b"));
    EXPECT_EQ(Configuration::objectForKey("KeyX_restore"), Value("r"));
    EXPECT_EQ(Configuration::objectForKey("KeyX", true), Value("b"));
    EXPECT_EQ(Configuration::objectForKey("KeyX", false), Value("r"));
    EXPECT_TRUE(Configuration::objectForKey("KeyX").isNull());
}

TEST(Configuration, WritesSurviveARestartAndCarryTheBackupExclusion) {
    Configuration::setInt(42, "KeyCount");
    EXPECT_TRUE(FileManager::isExcludedFromBackup(Configuration::filePath()));
    // Without this the next line could be answered from memory and would prove nothing about the
    // file.
    restartProcess();
    EXPECT_EQ(Configuration::intForKey("KeyCount"), 42);
}

// Removal writes the file even if nothing changed, so a first removal is enough to create it,
// backup exclusion included.
TEST(Configuration, RemovingAnAbsentKeyStillRewritesTheFile) {
    ASSERT_FALSE(FileManager::fileExists(Configuration::filePath()));
    Configuration::removeObjectForKey("KeyNothing");
    EXPECT_TRUE(FileManager::fileExists(Configuration::filePath()));
    EXPECT_TRUE(FileManager::isExcludedFromBackup(Configuration::filePath()));
}

// Unlike a single set or a removal, merging leaves the file without the backup exclusion, though
// it does reach the disk.
TEST(Configuration, MergingWritesWithoutTheExclusion) {
    Configuration::addEntriesFromDictionary({{"KeyA", Value(1)}, {"KeyB", Value("two")}});
    EXPECT_EQ(Configuration::intForKey("KeyA"), 1);
    EXPECT_TRUE(FileManager::fileExists(Configuration::filePath()));
    EXPECT_FALSE(FileManager::isExcludedFromBackup(Configuration::filePath()));
    restartProcess();
    EXPECT_EQ(Configuration::objectForKey("KeyB"), Value("two"));
}

// A settings file found in Documents is taken over: its values, with their types, appear in the
// store, and the old file is gone afterwards.
TEST(Configuration, MovesTheEarlierFileFromDocuments) {
    Value old;
    old.set("KeyJoinUserExperience", true);
    old.set("CBNotificationDateNewContacts", fnd::Date{400000000.5});
    ASSERT_TRUE(fnd::plist::writeXmlFile(fnd::Sandbox::documents() + "/Config.plist", old));
    // The store must look at the disk afresh to find the file that was just put there.
    restartProcess();
    EXPECT_EQ(Configuration::objectForKey("KeyJoinUserExperience"), Value(true));
    EXPECT_TRUE(Configuration::objectForKey("CBNotificationDateNewContacts").isDate());
    EXPECT_FALSE(FileManager::fileExists(fnd::Sandbox::documents() + "/Config.plist"));
    EXPECT_TRUE(FileManager::fileExists(Configuration::filePath()));
}

// A file that is there but cannot be read as the store is never taken as empty and written over:
// it is moved aside under the next numbered name, as it was, the user is told, and a fresh store
// begins. Only a missing file is a first run. One that may not be read now is neither: it stays
// where it is, untouched, the store runs from memory, and the next launch that may read it does.
TEST(Configuration, UnreadableFileIsSetAsideUnderTheNextNumberedName) {
    const std::string folder = fnd::Sandbox::library() + "/Configuration";
    const std::string good = *fnd::plist::toXml(Value(fnd::Dictionary{{"KeyCount", Value(7)}}));
    // Permission bits do not stop root from reading, so the last case expects a different outcome
    // for that user.
    const bool root = ::geteuid() == 0;
    // The three ways a case can end: the file is moved aside, it stays in place for a later
    // launch, or it is read normally.
    enum Outcome { kSetAside, kLeftForLater, kRead };
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        Outcome outcome;
    } cases[] = {
        {"random bytes", [](const std::string& p) { FileManager::writeFile(p, std::string_view("\x93\x01garbage\xff")); }, kSetAside},
        {"truncated", [&](const std::string& p) { FileManager::writeFile(p, std::string_view(good).substr(0, good.size() / 2)); }, kSetAside},
        {"wrong type",
         [](const std::string& p) { FileManager::writeFile(p, std::string_view("<?xml version=\"1.0\"?><plist><array><string>x</string></array></plist>")); },
         kSetAside},
        {"a folder", [](const std::string& p) { FileManager::createDirectory(p + "/inside"); }, kSetAside},
        {"a symbolic-link loop", [](const std::string& p) { ASSERT_EQ(::symlink(p.c_str(), p.c_str()), 0); }, kSetAside},
        // Root reads a file of mode 000 all the same.
        {"mode 000",
         [&](const std::string& p) {
             // The content is good, so the permission alone stands in the way and the value 7 can
             // be found again later.
             FileManager::writeFile(p, std::string_view(good));
             ::chmod(p.c_str(), 0);
         },
         root ? kRead : kLeftForLater},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, or copies set aside earlier would shift the
        // numbers.
        FileManager::removeItem(folder);
        ASSERT_TRUE(FileManager::createDirectory(folder));
        // An earlier set-aside copy takes the first number.
        ASSERT_TRUE(FileManager::writeFile(folder + "/Config1.plist", std::string_view("older")));
        const std::string path = Configuration::filePath();
        c.make(path);
        restartProcess();
        // Discards reports from earlier steps, so that the count below belongs to this case alone.
        SettingsFile::takeProblems();
        if (c.outcome == kRead) {
            EXPECT_EQ(Configuration::intForKey("KeyCount"), 7);
            EXPECT_TRUE(SettingsFile::takeProblems().empty());
            continue;
        }
        // The first read opens the store and meets the bad file. Whether it is set aside or left,
        // the key is absent and the "no number" value comes back.
        EXPECT_EQ(Configuration::intForKey("KeyCount"), 2147483647);
        const auto problems = SettingsFile::takeProblems();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].fileName, "Config.plist");
        EXPECT_EQ(FileManager::readText(folder + "/Config1.plist").value_or(""), "older");
        if (c.outcome == kLeftForLater) {
            EXPECT_EQ(problems[0].problem, SettingsFile::Problem::Unusable);
            // Nothing was moved, so there is no path to report.
            EXPECT_EQ(Configuration::setAsidePath(), "");
            Configuration::setInt(1, "KeyCount");
            // The change to 1 lives in memory only: no third file has appeared.
            EXPECT_EQ(FileManager::contentsOfDirectory(folder), (std::vector<std::string>{"Config.plist", "Config1.plist"}));
            ::chmod(path.c_str(), 0600);
            EXPECT_EQ(FileManager::readText(path).value_or(""), good);
            restartProcess();
            // The file's own 7 returns, not the 1 set while it could not be read.
            EXPECT_EQ(Configuration::intForKey("KeyCount"), 7);
            continue;
        }
        // Config1.plist is taken by the older copy, so the next number is 2.
        EXPECT_EQ(Configuration::setAsidePath(), folder + "/Config2.plist");
        EXPECT_EQ(problems[0].problem, SettingsFile::Problem::SetAside);
        // lstat() looks at the entry itself. In the link-loop case stat() would try to follow the
        // link and fail, although the moved link is there.
        struct stat aside {};
        EXPECT_EQ(::lstat((folder + "/Config2.plist").c_str(), &aside), 0);

        // The fresh store must work like any other: its value survives a restart, and nothing is
        // reported or set aside the second time.
        Configuration::setInt(1, "KeyCount");
        restartProcess();
        EXPECT_EQ(Configuration::intForKey("KeyCount"), 1);
        EXPECT_EQ(Configuration::setAsidePath(), "");
        EXPECT_TRUE(SettingsFile::takeProblems().empty());
    }
    FileManager::removeItem(folder);
}

// A store file that can be neither read nor moved is left alone: changes live in memory only and
// every write is reported as failed. A write that fails is not taken as done: the store keeps
// what the file has.
TEST(Configuration, FailedWritesAreReportedAndNotKept) {
    const std::string folder = fnd::Sandbox::library() + "/Configuration";
    Configuration::setInt(5, "KeyCount");
    // Leaves the report list empty, so that exactly two entries can be expected below.
    SettingsFile::takeProblems();
    {
        // The guard is tried first, with permission bits as the fallback. These do not bind root,
        // hence the skip when neither way can work.
        immutable::Guard fixed(folder);
        if (!fixed.made()) ::chmod(folder.c_str(), 0555);
        if (!fixed.made() && ::geteuid() == 0) GTEST_SKIP() << "no way to make the folder unwritable here";
        Configuration::setInt(6, "KeyCount");
        Configuration::removeObjectForKey("KeyCount");
        // Neither the change to 6 nor the removal may stay in memory after its write failed: the
        // store still answers with the file's 5. Each failed call leaves its own report.
        EXPECT_EQ(Configuration::intForKey("KeyCount"), 5);
        const auto problems = SettingsFile::takeProblems();
        ASSERT_EQ(problems.size(), 2u);
        EXPECT_EQ(problems[0].problem, SettingsFile::Problem::WriteFailed);
        ::chmod(folder.c_str(), 0755);
    }
    // The failed writes leave no partial or temporary file behind.
    EXPECT_EQ(FileManager::contentsOfDirectory(folder), std::vector<std::string>{"Config.plist"});
    restartProcess();
    EXPECT_EQ(Configuration::intForKey("KeyCount"), 5);

    // Damaged, and no way to set it aside: the file stays as it is whatever is changed.
    ASSERT_TRUE(FileManager::writeFile(Configuration::filePath(), std::string_view("damaged")));
    restartProcess();
    {
        immutable::Guard fixed(folder);
        if (!fixed.made()) ::chmod(folder.c_str(), 0555);
        // This read has to happen while the folder is locked, because it opens the store, and the
        // damaged file can then not be moved away.
        EXPECT_EQ(Configuration::intForKey("KeyCount"), 2147483647);
        ::chmod(folder.c_str(), 0755);
    }
    // The folder is writable again, but the store remembers that its file was unusable and still
    // refuses to write over it.
    Configuration::setInt(8, "KeyCount");
    EXPECT_EQ(FileManager::readText(Configuration::filePath()).value_or(""), "damaged");
    // One report comes from opening the damaged file and one from the refused write, in that
    // order.
    const auto problems = SettingsFile::takeProblems();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].problem, SettingsFile::Problem::Unusable);
    EXPECT_EQ(problems[1].problem, SettingsFile::Problem::WriteFailed);
}

// The file holds the login digest: only its owner may read it, whatever mode an earlier version
// left it in, and it is replaced whole.
TEST(Configuration, FileIsOwnerOnly) {
    const std::string folder = fnd::Sandbox::library() + "/Configuration";
    auto mode = [] {
        struct stat st {};
        // If the file is missing the result is 07777, which can never equal 0600, so the checks
        // fail instead of passing by accident.
        return ::stat(Configuration::filePath().c_str(), &st) == 0 ? st.st_mode & 07777 : 07777u;
    };
    Configuration::setObject(Value("DIGEST"), "KeyLoginPassWord");
    EXPECT_EQ(mode(), 0600u);
    ::chmod(Configuration::filePath().c_str(), 0644);
    restartProcess();
    // Reading alone is enough to tighten the mode: no value is written between the chmod to 0644
    // and the check.
    EXPECT_EQ(Configuration::objectForKey("KeyLoginPassWord"), Value("DIGEST"));
    EXPECT_EQ(mode(), 0600u);
    ::chmod(Configuration::filePath().c_str(), 0644);
    // Here the store is already loaded, so it is the write that must bring back the owner-only
    // mode.
    Configuration::setObject(Value("OTHER"), "KeyLoginPassWord");
    EXPECT_EQ(mode(), 0600u);
    EXPECT_EQ(FileManager::contentsOfDirectory(folder), std::vector<std::string>{"Config.plist"});
}

// Checks the file with readers that share no code with the store. Either half is left out where
// its tool is not installed.
TEST(Configuration, FileIsReadableByPlistutilAndPython) {
    Configuration::setObject(Value(true), "KeyJoinUserExperience");
    Configuration::setInt(-3, "KeyMainPanelBackgroundType");
    Configuration::setObject(Value("2"), "KeyMainPanelBackImageTag");
    std::string p = Configuration::filePath();
    if (std::system("which plistutil >/dev/null 2>&1") == 0) {
        std::string out = fnd::Sandbox::tmp() + "/c.bin";
        // Converting to the binary form makes the tool parse the whole file; the result is then
        // read back for the number -3.
        ASSERT_EQ(std::system(("plistutil -i " + p + " -o " + out + " -f bin").c_str()), 0);
        auto back = fnd::plist::readFile(out);
        ASSERT_TRUE(back);
        EXPECT_EQ((*back)["KeyMainPanelBackgroundType"], Value(-3));
    }
    if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") == 0) {
        // The whole dictionary is compared, so an extra key in the file fails as surely as a wrong
        // value.
        std::string cmd = "python3 -c \"import plistlib; d=plistlib.load(open('" + p +
                          "','rb')); assert d=={'KeyJoinUserExperience':True,'KeyMainPanelBackgroundType':-3,"
                          "'KeyMainPanelBackImageTag':'2'}, d\"";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}
