// Kill tests of the atomic writers: a writer killed before its rename leaves its temporary file;
// the sweep at start removes exactly those whose writer is gone.
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

#include "Foundation/CrashPoint.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Text.h"
#include "support/KillAt.h"

using namespace fnd;

namespace {
std::vector<std::string> namesIn(const std::string& folder) { return FileManager::contentsOfDirectory(folder); }
}  // namespace

TEST(StaleTemporaries, KilledWritersLeaveFilesThatTheSweepRemoves) {
    const std::string docs = Sandbox::documents(), target = docs + "/Config.plist";
    ASSERT_TRUE(FileManager::writeFile(target, std::string_view("old")));
    const pid_t dead = kill_test::runKilledAt("atomic-write.before-rename",
                                              [&] { FileManager::writeFile(target, std::string_view("new")); });
    ASSERT_NE(dead, 0);
    EXPECT_EQ(FileManager::readText(target), "old");
    auto names = namesIn(docs);
    ASSERT_EQ(names.size(), 2u);
    const std::string left = names[1];
    ASSERT_EQ(left.rfind("Config.plist.tmp-" + std::to_string(dead) + "-", 0), 0u) << left;

    // Around it: what must stay, and two more that must go.
    const std::string me = std::to_string(::getpid()), gone = std::to_string(dead);
    const std::string nested = Sandbox::library() + "/deep/er";
    ASSERT_TRUE(FileManager::createDirectory(nested));
    ASSERT_TRUE(FileManager::createDirectory(docs + "/folder.tmp-" + gone + "-1"));  // a folder: not ours
    struct File {
        std::string path;
        bool stays;
    } files[] = {
        {nested + "/clip.mov.part-" + gone + "-7", false},  // an older writer's name, deep down
        {docs + "/mine.tmp-" + me + "-3", true},             // this process writes it now
        {docs + "/reused.tmp-" + me + "-4", false},          // this id, but from before this process
        {docs + "/notes.tmp", true},
        {docs + "/a.tmp-12x-0", true},
        {docs + "/b.part-" + gone, true},
        {docs + "/.tmp-" + gone + "-0", true},
    };
    for (const File& f : files) ASSERT_TRUE(FileManager::writeFile(f.path, std::string_view("x"), false)) << f.path;
    const timeval longAgo[2] = {{::time(nullptr) - 86400 * 400, 0}, {::time(nullptr) - 86400 * 400, 0}};
    ASSERT_EQ(::utimes((docs + "/reused.tmp-" + me + "-4").c_str(), longAgo), 0);

    EXPECT_EQ(FileManager::removeStaleTemporaryFiles(Sandbox::root()), 3);
    EXPECT_FALSE(FileManager::fileExists(docs + "/" + left));
    EXPECT_EQ(FileManager::readText(target), "old");
    EXPECT_TRUE(FileManager::isDirectory(docs + "/folder.tmp-" + gone + "-1"));
    for (const File& f : files) EXPECT_EQ(FileManager::fileExists(f.path), f.stays) << f.path;
}

TEST(StaleTemporaries, WriterLivenessFollowsTheProcessAndItsStart) {
    const Date now = Date::fromUnix(double(::time(nullptr)));
    EXPECT_TRUE(isWriterAlive(::getpid(), now));
    EXPECT_FALSE(isWriterAlive(::getpid(), now.adding(-86400 * 400)));  // before this process began
    EXPECT_FALSE(isWriterAlive(0, now));
    const pid_t dead = kill_test::runKilledAt("dead-writer", [] { fnd::crashPoint("dead-writer"); });
    ASSERT_NE(dead, 0);
    EXPECT_FALSE(isWriterAlive(dead, now));
}

// A name as long as a file system takes (255 bytes) is written whole: its temporary file's name is
// cut to fit, between characters, and is still one the sweep knows, so a writer killed before its
// rename leaves nothing that stays.
TEST(StaleTemporaries, TheLongestNamesAreWrittenAndTheirTemporariesSwept) {
    std::string chinese;
    for (int i = 0; i < 85; ++i) chinese += "\xe4\xb8\xad";  // 中, three bytes each
    for (const std::string& name : {std::string(255, 'a'), std::string(243, 'b'), chinese}) {
        SCOPED_TRACE(name.size());
        const std::string docs = Sandbox::documents(), target = docs + "/" + name;
        ASSERT_TRUE(FileManager::writeFile(target, std::string_view("old")));
        EXPECT_EQ(FileManager::readText(target), "old");
        const pid_t dead = kill_test::runKilledAt("atomic-write.before-rename",
                                                  [&] { FileManager::writeFile(target, std::string_view("new")); });
        ASSERT_NE(dead, 0);
        EXPECT_EQ(FileManager::readText(target), "old");
        std::string left;
        for (const std::string& n : namesIn(docs))
            if (n != name) left = n;
        ASSERT_FALSE(left.empty());
        EXPECT_LE(left.size(), 255u);
        EXPECT_TRUE(text::isValidUtf8(left)) << left;
        EXPECT_TRUE(FileManager::isTemporaryName(left)) << left;
        EXPECT_EQ(FileManager::removeStaleTemporaryFiles(docs), 1);
        EXPECT_EQ(namesIn(docs), std::vector<std::string>{name});
        ASSERT_TRUE(FileManager::removeItem(target));
    }
}
