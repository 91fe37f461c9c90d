#include <gtest/gtest.h>

#include <cstdlib>

#include "AppShell/Configuration.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"

using fnd::FileManager;
using fnd::Value;

namespace {
// Drops the store's memory, as a new process would start.
void restartProcess() { fnd::Sandbox::setRoot(fnd::Sandbox::root()); }
}  // namespace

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
    EXPECT_TRUE(Configuration::hasKey("KeySoundOpen"));
    EXPECT_FALSE(Configuration::hasKey("KeyNever"));
}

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
    restartProcess();
    EXPECT_EQ(Configuration::intForKey("KeyCount"), 42);
}

TEST(Configuration, RemovingAnAbsentKeyStillRewritesTheFile) {
    ASSERT_FALSE(FileManager::fileExists(Configuration::filePath()));
    Configuration::removeObjectForKey("KeyNothing");
    EXPECT_TRUE(FileManager::fileExists(Configuration::filePath()));
    EXPECT_TRUE(FileManager::isExcludedFromBackup(Configuration::filePath()));
}

TEST(Configuration, MergingWritesWithoutTheExclusion) {
    Configuration::addEntriesFromDictionary({{"KeyA", Value(1)}, {"KeyB", Value("two")}});
    EXPECT_EQ(Configuration::intForKey("KeyA"), 1);
    EXPECT_TRUE(FileManager::fileExists(Configuration::filePath()));
    EXPECT_FALSE(FileManager::isExcludedFromBackup(Configuration::filePath()));
    restartProcess();
    EXPECT_EQ(Configuration::objectForKey("KeyB"), Value("two"));
}

TEST(Configuration, MovesTheEarlierFileFromDocuments) {
    Value old;
    old.set("KeyJoinUserExperience", true);
    old.set("CBNotificationDateNewContacts", fnd::Date{400000000.5});
    ASSERT_TRUE(fnd::plist::writeXmlFile(fnd::Sandbox::documents() + "/Config.plist", old));
    restartProcess();
    EXPECT_EQ(Configuration::objectForKey("KeyJoinUserExperience"), Value(true));
    EXPECT_TRUE(Configuration::objectForKey("CBNotificationDateNewContacts").isDate());
    EXPECT_FALSE(FileManager::fileExists(fnd::Sandbox::documents() + "/Config.plist"));
    EXPECT_TRUE(FileManager::fileExists(Configuration::filePath()));
}

TEST(Configuration, UnreadableFileGivesAnEmptyStoreThatTheNextWriteReplaces) {
    FileManager::createDirectory(fnd::Sandbox::library() + "/Configuration");
    const char* bad[] = {"not a plist", "<?xml version=\"1.0\"?><plist><array><string>x</string></array></plist>"};
    for (const char* content : bad) {
        ASSERT_TRUE(FileManager::writeFile(Configuration::filePath(), std::string_view(content)));
        restartProcess();
        EXPECT_EQ(Configuration::intForKey("KeyCount"), 2147483647) << content;
        Configuration::setInt(1, "KeyCount");
        auto back = fnd::plist::readFile(Configuration::filePath());
        ASSERT_TRUE(back && back->isDictionary()) << content;
        EXPECT_EQ((*back)["KeyCount"], Value(1));
    }
}

TEST(Configuration, FileIsReadableByPlistutilAndPython) {
    Configuration::setObject(Value(true), "KeyJoinUserExperience");
    Configuration::setInt(-3, "KeyMainPanelBackgroundType");
    Configuration::setObject(Value("2"), "KeyMainPanelBackImageTag");
    std::string p = Configuration::filePath();
    if (std::system("which plistutil >/dev/null 2>&1") == 0) {
        std::string out = fnd::Sandbox::tmp() + "/c.bin";
        ASSERT_EQ(std::system(("plistutil -i " + p + " -o " + out + " -f bin").c_str()), 0);
        auto back = fnd::plist::readFile(out);
        ASSERT_TRUE(back);
        EXPECT_EQ((*back)["KeyMainPanelBackgroundType"], Value(-3));
    }
    if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") == 0) {
        std::string cmd = "python3 -c \"import plistlib; d=plistlib.load(open('" + p +
                          "','rb')); assert d=={'KeyJoinUserExperience':True,'KeyMainPanelBackgroundType':-3,"
                          "'KeyMainPanelBackImageTag':'2'}, d\"";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}
