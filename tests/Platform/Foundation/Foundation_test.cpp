#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <mutex>
#include <thread>

#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/OwnerOnly.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "Foundation/UserDefaults.h"
#include "support/BinaryPlist.h"
#include "support/Immutable.h"
#include "support/Shell.h"

using namespace fnd;

TEST(FileManager, CopyAndMoveRefuseToOverwrite) {
    std::string a = Sandbox::tmp() + "/a", b = Sandbox::tmp() + "/b";
    ASSERT_TRUE(FileManager::writeFile(a, std::string_view("one")));
    ASSERT_TRUE(FileManager::writeFile(b, std::string_view("two")));
    EXPECT_FALSE(FileManager::copyItem(a, b));
    EXPECT_FALSE(FileManager::moveItem(a, b));
    EXPECT_EQ(*FileManager::readText(b), "two");
    ASSERT_TRUE(FileManager::removeItem(b));
    EXPECT_TRUE(FileManager::moveItem(a, b));
    EXPECT_FALSE(FileManager::fileExists(a));
    EXPECT_EQ(FileManager::fileSize(b), 3u);
}

// A source that stays where it was is no move: false, and no copy of it beside the original. As
// root the file is made immutable; otherwise it lies in a folder this process may not change (on
// another file system than the destination, so a copy is tried).
TEST(FileManager, AMoveThatCannotTakeTheSourceAwayFails) {
    const bool root = ::geteuid() == 0;
    char shm[] = "/dev/shm/halvern-XXXXXX";
    const std::string folder = root ? Sandbox::tmp() + "/fixed" : std::string(::mkdtemp(shm) ? shm : "");
    ASSERT_TRUE(FileManager::createDirectory(folder));
    const std::string from = folder + "/store.sqlite", to = Sandbox::tmp() + "/store1.sqlite";
    ASSERT_TRUE(FileManager::writeFile(from, std::string_view("kept")));
    {
        immutable::Guard fixed(root ? from : folder + "/none");
        ASSERT_EQ(fixed.made(), root);
        if (!root) ::chmod(folder.c_str(), 0555);
        EXPECT_FALSE(FileManager::moveItem(from, to));
        EXPECT_FALSE(FileManager::fileExists(to));
        EXPECT_EQ(FileManager::readText(from).value_or(""), "kept");
        ::chmod(folder.c_str(), 0755);
    }
    if (!root) FileManager::removeItem(folder);
}

TEST(FileManager, AtomicWriteLeavesNoTemporaryFiles) {
    std::string p = Sandbox::tmp() + "/f";
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(FileManager::writeFile(p, std::string(size_t(i) * 100, 'x')));
    EXPECT_EQ(FileManager::contentsOfDirectory(Sandbox::tmp()), std::vector<std::string>{"f"});
    EXPECT_FALSE(FileManager::writeFile(Sandbox::tmp() + "/missing/f", std::string_view("x")));
    EXPECT_EQ(FileManager::contentsOfDirectory(Sandbox::tmp()), std::vector<std::string>{"f"});
}

// What the app makes is its own whatever the umask: files 0600 and folders 0700, each folder made
// on the way included; the sandbox's own folders, left open to others by an earlier run, are
// narrowed when the sandbox is opened.
TEST(FileManager, WhatTheAppMakesIsTheOwnersAlone) {
    const mode_t umaskBefore = ::umask(022);
    auto mode = [](const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
    };
    const std::string own = Sandbox::tmp() + "/own";
    ASSERT_TRUE(FileManager::createDirectory(own + "/made/on/the/way"));
    ASSERT_TRUE(FileManager::createDirectory(own + "/single", false));
    ASSERT_TRUE(FileManager::writeFile(own + "/atomic", std::string_view("x")));
    ASSERT_TRUE(FileManager::writeFile(own + "/inPlace", std::string_view("x"), false));
    ASSERT_TRUE(FileHandle::open(own + "/handle", FileHandle::Mode::Append, true));
    for (const char* folder : {"Library", "Documents", "tmp"}) ASSERT_EQ(::chmod((Sandbox::root() + "/" + folder).c_str(), 0755), 0);
    Sandbox::setRoot(Sandbox::root());
    const std::pair<std::string, unsigned> expected[] = {
        {own, 0700},          {own + "/made", 0700},     {own + "/made/on/the/way", 0700},
        {own + "/single", 0700}, {own + "/atomic", 0600}, {own + "/inPlace", 0600},
        {own + "/handle", 0600}, {Sandbox::library(), 0700}, {Sandbox::documents(), 0700},
        {Sandbox::tmp(), 0700},
    };
    for (const auto& [path, m] : expected) EXPECT_EQ(mode(path), m) << path;
    ::umask(umaskBefore);
}

// What an older version left open to others, with what must not be touched beside it: the pass
// narrows every file and folder of the named folders, to any depth, and nothing else; links lead
// it nowhere, hard links included, and it gives no right to anyone, the owner included.
TEST(OwnerOnly, APassNarrowsTheNamedFoldersWholeAndNothingElse) {
    const std::string root = Sandbox::tmp() + "/older", outside = Sandbox::tmp() + "/outside";
    constexpr unsigned kFolder = 010000;
    auto make = [](const std::string& path, unsigned mode) {
        if (mode & kFolder) {
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
        } else {
            ASSERT_TRUE(FileManager::writeFile(path, std::string_view("x"), false)) << path;
        }
        ASSERT_EQ(::chmod(path.c_str(), mode & 07777), 0) << path;
    };
    struct Entry {
        std::string path;
        unsigned before, after;
    };
    const Entry entries[] = {
        {outside, kFolder | 0755, 0755},
        {outside + "/secret", 0644, 0644},
        {outside + "/shared", 0644, 0644},  // linked into the app's folders below
        {root, kFolder | 0755, 0755},  // the user's own choice
        {root + "/Library", kFolder | 0755, 0700},
        {root + "/Library/Cookies", kFolder | 0775, 0700},
        {root + "/Library/Cookies/Cookies.txt", 0664, 0600},
        {root + "/Library/a", kFolder | 0755, 0700},
        {root + "/Library/a/b", kFolder | 0751, 0700},
        {root + "/Library/a/b/c", kFolder | 0705, 0700},
        {root + "/Library/a/b/c/deep.db", 0604, 0600},
        {root + "/Library/readonly.sqlite", 0440, 0400},
        {root + "/Library/tight", 0600, 0600},
        {root + "/Library/bare", 0, 0},
        {root + "/Library/tool", 0755, 0700},
        {root + "/Documents", kFolder | 0777, 0700},
        {root + "/Documents/doc", 0666, 0600},
        {root + "/Other", kFolder | 0755, 0755},
        {root + "/Other/file", 0644, 0644},
    };
    for (const Entry& e : entries) make(e.path, e.before);
    ASSERT_EQ(::symlink(outside.c_str(), (root + "/tmp").c_str()), 0);  // a named folder that is a link
    ASSERT_EQ(::symlink((outside + "/secret").c_str(), (root + "/Library/link").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), (root + "/Library/a/folderLink").c_str()), 0);
    ASSERT_EQ(::link((outside + "/shared").c_str(), (root + "/Library/hard.txt").c_str()), 0);
    ASSERT_EQ(::mkfifo((root + "/Library/pipe").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((root + "/Library/pipe").c_str(), 0666), 0);
    auto mode = [](const std::string& p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : ~0u;
    };

    const OwnerOnlyPass first = makeFoldersOwnerOnly(root, {"Library", "Documents", "tmp", "Services"});
    for (const Entry& e : entries) EXPECT_EQ(mode(e.path), e.after) << e.path;
    EXPECT_EQ(mode(root + "/Library/pipe"), 0666u);
    // A file with a second name may be someone else's: the pass leaves it as it is.
    EXPECT_EQ(mode(root + "/Library/hard.txt"), 0644u);
    EXPECT_EQ(first.entries, 13u);
    EXPECT_EQ(first.narrowed, 11u);
    EXPECT_EQ(first.failed, 0u);
    // Once narrowed, a home has nothing left to change.
    const OwnerOnlyPass second = makeFoldersOwnerOnly(root, {"Library", "Documents", "tmp", "Services"});
    EXPECT_EQ(second.entries, 13u);
    EXPECT_EQ(second.narrowed, 0u);
    // A root that is not there is a failure, not a crash.
    EXPECT_EQ(makeFoldersOwnerOnly(root + "/none", {"Library"}).failed, 1u);
}

TEST(FileManager, ReadRefusesFilesAboveTheLimit) {
    std::string p = Sandbox::tmp() + "/big";
    ASSERT_TRUE(FileManager::writeFile(p, std::string(1000, 'x')));
    EXPECT_FALSE(FileManager::readFile(p, 999));
    EXPECT_TRUE(FileManager::readFile(p, 1000));
    EXPECT_FALSE(FileManager::readFile(Sandbox::tmp()));  // a folder
}

// A read the disk fails is an error, never the end of the file: a handle says so and keeps it, and
// a whole-file read gives nothing with the error, where a file read to its end, one missing and one
// above the limit each say what they are. The fault hits the one file it is aimed at.
TEST(FileManager, AReadThatFailsIsNoEndOfTheFile) {
    const std::string p = Sandbox::tmp() + "/failing", other = Sandbox::tmp() + "/other";
    const Data bytes(200000, 7);  // more than one read's worth
    ASSERT_TRUE(FileManager::writeFile(p, bytes));
    ASSERT_TRUE(FileManager::writeFile(other, std::string_view("fine")));
    int error = -1;

    ASSERT_TRUE(setReadFault(p, false));  // its first read only
    EXPECT_EQ(FileManager::readFile(p, UINT64_MAX, &error), std::nullopt);
    EXPECT_EQ(error, EIO);
    EXPECT_EQ(FileManager::readFile(p, UINT64_MAX, &error), bytes);
    EXPECT_EQ(error, 0);

    auto h = FileHandle::open(p, FileHandle::Mode::Read);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->read(100), Data(100, 7));
    ASSERT_TRUE(setReadFault(p, true));  // every read, from halfway on
    std::uint8_t buffer[10];
    EXPECT_EQ(h->read(buffer, sizeof buffer), std::nullopt);
    EXPECT_EQ(h->readToEnd(), std::nullopt);
    EXPECT_TRUE(h->readFailed());
    EXPECT_EQ(FileManager::readText(other), "fine");
    EXPECT_EQ(FileManager::readFile(p, UINT64_MAX, &error), std::nullopt);
    EXPECT_EQ(error, EIO);
    clearReadFault();

    auto whole = FileHandle::open(p, FileHandle::Mode::Read);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->readToEnd(), bytes);
    EXPECT_EQ(whole->read(buffer, sizeof buffer), 0u);  // the end: no failure
    EXPECT_FALSE(whole->readFailed());
    EXPECT_EQ(FileManager::readFile(Sandbox::tmp() + "/none", UINT64_MAX, &error), std::nullopt);
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(FileManager::readFile(p, bytes.size() - 1, &error), std::nullopt);
    EXPECT_EQ(error, EFBIG);
    EXPECT_FALSE(setReadFault(Sandbox::tmp() + "/none", true));
}

TEST(FileManager, ExtendedAttributeMarksBackupExclusion) {
    std::string p = Sandbox::tmp() + "/x";
    ASSERT_TRUE(FileManager::writeFile(p, std::string_view("x")));
    EXPECT_FALSE(FileManager::isExcludedFromBackup(p));
    ASSERT_TRUE(FileManager::setExcludedFromBackup(p));
    EXPECT_EQ(*FileManager::extendedAttribute(p, "user.com.apple.MobileBackup"), Data{1});
    EXPECT_FALSE(FileManager::setExcludedFromBackup(Sandbox::tmp() + "/nothing"));
}

TEST(FileManager, HandleSeeksReadsWritesAndTruncates) {
    std::string p = Sandbox::tmp() + "/h";
    auto h = FileHandle::open(p, FileHandle::Mode::Update, true);
    ASSERT_TRUE(h);
    ASSERT_TRUE(h->write(Data{1, 2, 3, 4, 5}));
    ASSERT_TRUE(h->seek(1));
    EXPECT_EQ(h->read(2), (Data{2, 3}));
    EXPECT_EQ(h->read(100), (Data{4, 5}));  // never more than is there
    ASSERT_TRUE(h->truncate(2));
    EXPECT_EQ(h->length(), 2u);
    EXPECT_FALSE(FileHandle::open(Sandbox::tmp() + "/none", FileHandle::Mode::Read));
}

TEST(Path, ComponentsAndExtensions) {
    EXPECT_EQ(path::join("/a/", "/b"), "/a/b");
    EXPECT_EQ(path::lastComponent("/a/b.png"), "b.png");
    EXPECT_EQ(path::deletingLastComponent("/a/b.png"), "/a");
    EXPECT_EQ(path::extension("/a/b.tar.gz"), "gz");
    EXPECT_EQ(path::extension("/a/.hidden"), "");
    EXPECT_EQ(path::deletingExtension("Default.png"), "Default");
    EXPECT_EQ(path::appendingExtension("Default-568h", "png"), "Default-568h.png");
    for (const char* bad : {"", ".", "..", "a/b"}) EXPECT_FALSE(path::isSafeComponent(bad)) << bad;
    EXPECT_TRUE(path::isSafeComponent("Config.plist"));
}

TEST(NotificationCenter, DeliversByNameAndSenderAndStopsAfterRemoval) {
    auto& nc = NotificationCenter::defaultCenter();
    int sender = 0, other = 0;
    std::vector<std::string> seen;
    auto t1 = nc.addObserver("A", [&](const Notification& n) { seen.push_back("any:" + n.name); });
    auto t2 = nc.addObserver("A", &sender, [&](const Notification&) { seen.push_back("sender"); });
    nc.post("A", &other);
    nc.post("A", &sender, Value(Dictionary{{"key", Value("v")}}));
    nc.post("B", &sender);
    nc.removeObserver(t1);
    nc.post("A", &sender);
    nc.removeObserver(t2);
    nc.post("A", &sender);
    EXPECT_EQ(seen, (std::vector<std::string>{"any:A", "any:A", "sender", "sender"}));
}

TEST(NotificationCenter, ObserverRemovedDuringPostIsNotCalled) {
    auto& nc = NotificationCenter::defaultCenter();
    int calls = 0;
    NotificationCenter::Token second = 0;
    auto first = nc.addObserver("X", [&](const Notification&) { nc.removeObserver(second); });
    second = nc.addObserver("X", [&](const Notification&) { ++calls; });
    nc.post("X");
    EXPECT_EQ(calls, 0);
    nc.removeObserver(first);
}

// Observers that touch screens run on the main thread whoever posts: a post from another thread
// queues them in order, one removed before the main loop gets to it is not called, and observers
// of the posting thread still run at once.
TEST(NotificationCenter, MainThreadObserversRunOnTheMainLoopOnly) {
    auto& nc = NotificationCenter::defaultCenter();
    std::vector<std::string> seen;
    std::mutex seenLock;
    auto note = [&](std::string what) {
        std::lock_guard g(seenLock);
        seen.push_back(what + (RunLoop::isMainThread() ? "@main" : "@poster"));
    };
    const char owner = 0, gone = 0;
    nc.addObserverFor(&owner, "S", nullptr, [&](const Notification& n) { note("screen " + n.userInfo.asString("")); },
                      NotificationCenter::Delivery::MainThread);
    nc.addObserverFor(&gone, "S", nullptr, [&](const Notification&) { note("removed"); }, NotificationCenter::Delivery::MainThread);
    auto plain = nc.addObserver("S", [&](const Notification&) { note("plain"); });
    std::thread([&] {
        nc.post("S", nullptr, Value("1"));
        nc.post("S", nullptr, Value("2"));
    }).join();
    EXPECT_EQ(seen, (std::vector<std::string>{"plain@poster", "plain@poster"}));
    nc.removeObserversFor(&gone);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"plain@poster", "plain@poster", "screen 1@main", "screen 2@main"}));
    nc.post("S", nullptr, Value("3"));  // from the main thread: at once
    EXPECT_EQ(std::vector<std::string>(seen.end() - 2, seen.end()), (std::vector<std::string>{"screen 3@main", "plain@main"}));
    nc.removeObserversFor(&owner);
    nc.removeObserver(plain);
}

TEST(UserDefaults, PersistAcrossRestart) {
    auto& d = UserDefaults::standard();
    EXPECT_TRUE(d.objectForKey("AppVeltoContactUniqueIdentifier").isNull());
    d.setObject(Value("id-1"), "AppVeltoContactUniqueIdentifier");
    d.setBool(true, "Flag");
    Sandbox::setRoot(Sandbox::root());
    EXPECT_EQ(d.stringForKey("AppVeltoContactUniqueIdentifier"), "id-1");
    EXPECT_TRUE(d.boolForKey("Flag"));
    d.removeObjectForKey("Flag");
    EXPECT_FALSE(d.boolForKey("Flag"));
}

// A defaults file that cannot be read as it is (here a count of 2^64 - 1, as Python's plistlib
// writes one in binary, which no value holds) is set aside whole before the first write, never
// replaced by it; a second one takes the next number.
TEST(UserDefaults, AFileThatCannotBeReadIsSetAsideNotWrittenOver) {
    auto& d = UserDefaults::standard();
    const std::string file = d.filePath(), base = file.substr(0, file.size() - 6);
    Data wide = {0x14};
    wide.insert(wide.end(), 8, 0x00);
    wide.insert(wide.end(), 8, 0xFF);
    const Data big = testplist::binaryPlist({{0xD1, 0x01, 0x02}, {0x55, 'c', 'o', 'u', 'n', 't'}, wide});
    ASSERT_TRUE(FileManager::createDirectory(Sandbox::library() + "/Preferences"));
    for (const char* aside : {"1.plist", "2.plist"}) {
        ASSERT_TRUE(FileManager::writeFile(file, big));
        ASSERT_EQ(shell::output("python3 -c \"import plistlib,sys; print(plistlib.load(open(sys.argv[1], 'rb')))\" '" + file + "'"),
                  "{'count': 18446744073709551615}\n");
        Sandbox::setRoot(Sandbox::root());
        EXPECT_TRUE(d.objectForKey("count").isNull()) << aside;
        d.setObject(Value("id-2"), "AppVeltoContactUniqueIdentifier");
        EXPECT_EQ(FileManager::readFile(base + aside), big) << aside;
        Sandbox::setRoot(Sandbox::root());
        EXPECT_EQ(d.stringForKey("AppVeltoContactUniqueIdentifier"), "id-2") << aside;
    }
}

// What is there in the file's place but cannot be read as a file (one larger than the defaults
// read, a folder) is set aside as a damaged file is, not written over or left to fail every write.
TEST(UserDefaults, WhatIsNoFileToReadIsSetAsideNotWrittenOver) {
    auto& d = UserDefaults::standard();
    const struct {
        const char* what;
        std::function<void(const std::string& file)> make;
        std::function<bool(const std::string& aside)> kept;
    } rows[] = {
        {"larger than is read",
         [](const std::string& file) {
             ASSERT_TRUE(FileManager::writeFile(file, std::string_view("<plist>")));
             std::filesystem::resize_file(file, std::uintmax_t(65) << 20);  // sparse: nothing is written
         },
         [](const std::string& aside) { return FileManager::fileSize(aside) == std::uint64_t(65) << 20; }},
        {"a folder",
         [](const std::string& file) {
             ASSERT_TRUE(FileManager::createDirectory(file));
             ASSERT_TRUE(FileManager::writeFile(file + "/inside", std::string_view("kept")));
         },
         [](const std::string& aside) { return FileManager::readText(aside + "/inside") == "kept"; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Sandbox::setRoot(Sandbox::makeTemporaryRoot("defaults"));
        const std::string file = d.filePath(), aside = file.substr(0, file.size() - 6) + "1.plist";
        ASSERT_TRUE(FileManager::createDirectory(Sandbox::library() + "/Preferences"));
        row.make(file);
        Sandbox::setRoot(Sandbox::root());
        d.setObject(Value("id-3"), "AppVeltoContactUniqueIdentifier");
        EXPECT_TRUE(row.kept(aside));
        Sandbox::setRoot(Sandbox::root());
        EXPECT_EQ(d.stringForKey("AppVeltoContactUniqueIdentifier"), "id-3");
    }
}

TEST(Bundle, InfoDictionarySettingsAndStringTables) {
    EXPECT_FALSE(Bundle::main().bundleVersion().empty());
    EXPECT_EQ(localizedString("no such key"), "no such key");

    auto t = parseStringTable(
        "/* comment */\n\"password error\" = \"密码错误\";\n// line\n\"a\\\"b\" = \"x\\ny\\U4E2D\";\n");
    EXPECT_EQ(t["password error"].asString(), "密码错误");
    EXPECT_EQ(t["a\"b"].asString(), "x\ny中");
    EXPECT_TRUE(parseStringTable("\"a\" = \"b\"").empty());  // missing ';'
    EXPECT_TRUE(parseStringTable("\"a\" = \"b").empty());
}

// A key without a text would stand on screen raw: it is counted until reset and named to the
// handler once a process, however often it is looked up; a key with a text reports nothing.
TEST(Bundle, KeyWithoutTextIsReportedOnceLikeAMissingPicture) {
    std::string dir = Sandbox::tmp() + "/bundle";
    ASSERT_TRUE(FileManager::createDirectory(dir));
    ASSERT_TRUE(FileManager::writeFile(dir + "/Localizable.strings", std::string_view("\"Back\" = \"返回\";\n")));
    ASSERT_TRUE(FileManager::writeFile(dir + "/Other.strings", std::string_view("\"Home\" = \"首页\";\n")));
    Sandbox::setBundle(dir);
    std::vector<std::string> handed;
    Bundle::setMissingTextHandler([&](const std::string& key) { handed.push_back(key); });
    Bundle::resetMissingTexts();

    EXPECT_EQ(localizedString("Back"), "返回");
    EXPECT_EQ(Bundle::main().localizedString("Home", "Other"), "首页");
    EXPECT_EQ(localizedString(""), "");
    EXPECT_TRUE(Bundle::missingTexts().empty());

    EXPECT_EQ(localizedString("Zebra key"), "Zebra key");
    EXPECT_EQ(localizedString("Zebra key"), "Zebra key");
    EXPECT_EQ(Bundle::main().localizedString("Home"), "Home");  // in another table only
    EXPECT_EQ(Bundle::missingTexts(), (std::vector<std::string>{"Home", "Zebra key"}));

    Bundle::resetMissingTexts();
    EXPECT_TRUE(Bundle::missingTexts().empty());
    EXPECT_EQ(localizedString("Zebra key"), "Zebra key");
    EXPECT_EQ(Bundle::missingTexts(), std::vector<std::string>{"Zebra key"});  // counted again, not handed again
    EXPECT_EQ(handed, (std::vector<std::string>{"Zebra key", "Home"}));
    // A new sandbox is a new run: it starts with none.
    Sandbox::setRoot(Sandbox::tmp() + "/next-run");
    EXPECT_TRUE(Bundle::missingTexts().empty());
    Bundle::setMissingTextHandler(nullptr);
    Bundle::resetMissingTexts();
}
