// The vault's store damaged or made read-only under a vault that holds a photo, a video, a
// recording and a note, walked as a user meets it. A damaged store (cut short, or random bytes) is
// said to be damaged and set aside at the user's "OK"; the next login lists the photo, the video
// and the recording again from their files, and deletes none of them (the note lived in the store
// set aside). An intact store that cannot be written is said to be so: nothing is set aside or
// deleted, and the store keeps its bytes and its mode.
#include <sys/stat.h>

#include <cstdlib>
#include <iostream>
#include <random>

#include "SimWalk.h"
#include "support/Fixtures.h"

namespace {

const std::string kOptions = "--start 2014-03-09T08:00:00 --tz Asia/Shanghai";
constexpr const char* kStore = "Library/.zadividav/.coredata/SafeBox.sqlite";

// From the vault's home list: a note titled "milk" saved from the notes row.
const std::string kVaultNoteWalk = std::string(kVaultNoteSaveWalk) + "back\nwait 1\nback\nwait 1\n";

// A vault as a user leaves it: a photo imported into the default album, a clip into the videos, a
// tone recorded and a note written.
void fillTheVault(const std::string& home) {
    const std::string walk = std::string(kFirstRunWalk) + kVaultRegistration + "addmedia " + fixturePath("vault/jfif-small.jpg") +
                             "\naddmedia " + fixturePath("media/clip-3s-turned.mov") +
                             "\ntap \"照片\"\nwait 1\ntap \"添加照片\"\ntap \"从系统相册导入\"\nwait 1\n"
                             "tap \"相机胶卷 (1)\"\nwait 1\ntap 42 108\ntap \"导入\"\nwait 2\n"
                             "alert \"我知道了\"\nwait 1\nback\nwait 1\n"
                             "tap \"视频\"\nwait 1\ntap \"添加视频\"\ntap \"从系统相册导入\"\nwait 1\n"
                             "tap \"相机胶卷 (1)\"\nwait 1\ntap \"clip-3s-turned.mov\"\nwait 2\n"
                             "alert \"我知道了\"\nwait 1\nback\nwait 1\n" +
                             kVaultRecordingWalk + "back\nwait 1\n" + kVaultNoteWalk +
                             "expect \"1 张照片\"\nexpect \"1 个视频\"\nexpect \"1 个文件，共 16.00B\"\nbackground\n";
    SimRun r = runWalk(home, walk, 480, kOptions);
    ASSERT_EQ(r.status, 0) << r.err;
    // The store as an app that ended leaves it: its write-ahead log taken into the file.
    sqlite(home + "/" + kStore, "PRAGMA wal_checkpoint(TRUNCATE);");
}

// Every file of the vault's folders but its store and the folder of plain copies: path -> bytes.
std::map<std::string, std::string> vaultFiles(const std::string& home) {
    std::map<std::string, std::string> files;
    const std::string root = home + "/Library/.zadividav";
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string path = e.path().lexically_relative(home).string();
        if (!e.is_regular_file() || path.find("/.coredata/") != std::string::npos || path.find("/.temp/") != std::string::npos)
            continue;
        files[path] = slurpFile(e.path().string());
    }
    return files;
}

std::string listing(const std::map<std::string, std::string>& files) {
    std::string out;
    for (const auto& [path, bytes] : files) out += "  " + path + " (" + std::to_string(bytes.size()) + " bytes)\n";
    return out;
}

std::string itemsOf(const std::string& store) {
    return sqlite(store, "SELECT Z_NAME, COUNT(*) FROM ZFILEINFOS JOIN Z_ENTITIES USING (Z_ENT) GROUP BY Z_NAME;");
}

class VaultStoreDamageWalk : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fnd::Sandbox::tmp() + "/vault";
        ASSERT_NO_FATAL_FAILURE(fillTheVault(base_));
    }
    // A copy of the filled vault's home.
    std::string copyOfTheVault(const std::string& name) const {
        const std::string home = fnd::Sandbox::tmp() + "/" + name;
        fs::copy(base_, home, fs::copy_options::recursive);
        return home;
    }
    std::string base_;
};

TEST_F(VaultStoreDamageWalk, ADamagedStoreIsSetAsideAndTheNextLoginListsEveryWholeFileAgain) {
    const auto before = vaultFiles(base_);
    std::cout << "the vault's files before:\n" << listing(before) << "its items: " << itemsOf(base_ + "/" + kStore);
    const struct {
        const char* damage;
        std::function<void(const std::string& store)> apply;
    } damages[] = {
        {"cut to 2048 bytes", [](const std::string& store) { fs::resize_file(store, 2048); }},
        {"random bytes",
         [](const std::string& store) {
             std::mt19937 random(70);
             std::string bytes(fs::file_size(store), '\0');
             for (char& c : bytes) c = char(random());
             std::ofstream(store, std::ios::binary | std::ios::trunc) << bytes;
         }},
    };
    for (const auto& d : damages)
        for (int height : kScreenHeights) {
            SCOPED_TRACE(std::string(d.damage) + ", " + std::to_string(height));
            const std::string home = copyOfTheVault("damaged" + std::to_string(height) + d.damage[0]);
            d.apply(home + "/" + kStore);
            SimRun r = runWalk(home, R"(tap "隐私空间"
wait 1
expect "隐私空间的数据已损坏"
alert "确定"
wait 1
type "123456"
tap "进入"
wait 3
alert "我知道了"
wait 1
expect "1 张照片"
expect "1 个视频"
expect "1 个文件"
expect "记录私密笔记"
tap "照片"
wait 1
expect "我的相册"
expect "1张"
back
wait 1
tap "视频"
wait 1
expect "00:03"
back
wait 1
background
)",
                               height, kOptions);
            EXPECT_EQ(r.status, 0) << r.err;
            // The store set aside as it was, a new one holding the three items again, and every file
            // of the vault still there with its bytes.
            EXPECT_TRUE(fs::exists(home + "/Library/.zadividav/.coredata/SafeBox1.sqlite"));
            EXPECT_EQ(itemsOf(home + "/" + kStore), "AudioInfos|1\nPicInfos|1\nVideoInfos|1\n");
            const auto after = vaultFiles(home);
            for (const auto& [path, bytes] : before) {
                auto kept = after.find(path);
                EXPECT_TRUE(kept != after.end() && kept->second == bytes) << path << " was deleted or changed";
            }
            if (height == kScreenHeights[0]) std::cout << d.damage << ", the vault's files after the next login:\n" << listing(after);
        }
}

// The store damaged and set aside, then a login while one file of the vault fails its reads as a
// failing disk's do: that item waits, unlisted, and the others are listed again; the next login,
// the disk well again, lists it too. No file of the vault is deleted or changed by either.
TEST_F(VaultStoreDamageWalk, AFileThatFailsItsReadsAtTheLoginWaitsForTheNextOne) {
    const auto before = vaultFiles(base_);
    const struct {
        const char* what;
        const char* folder;  // the failing file's
        const char* fault;
        const char* listed;  // the home list's counts meanwhile
        const char* items;   // the new store's
    } rows[] = {
        {"the photo, its first read", "/.image/", "first", "expect \"加密隐私照片\"\nexpect \"1 个视频\"\nexpect \"1 个文件\"\n",
         "AudioInfos|1\nVideoInfos|1\n"},
        {"the video, every read", "/.video/", "every", "expect \"1 张照片\"\nexpect \"保护隐私视频\"\nexpect \"1 个文件\"\n",
         "AudioInfos|1\nPicInfos|1\n"},
        {"the recording, every read", "/.audio/", "every", "expect \"1 张照片\"\nexpect \"1 个视频\"\nexpect \"保存私密录音\"\n",
         "PicInfos|1\nVideoInfos|1\n"},
    };
    auto expectAllKept = [&](const std::string& home) {
        const auto after = vaultFiles(home);
        for (const auto& [path, bytes] : before) {
            auto kept = after.find(path);
            EXPECT_TRUE(kept != after.end() && kept->second == bytes) << path << " was deleted or changed";
        }
    };
    const std::string login = "tap \"隐私空间\"\nwait 1\n";
    const std::string enter = "type \"123456\"\ntap \"进入\"\nwait 3\n";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::string failing;
        for (const auto& [path, bytes] : before)
            if (path.find(row.folder) != std::string::npos) failing = path;
        ASSERT_FALSE(failing.empty());
        const std::string home = copyOfTheVault("failing" + std::to_string(&row - rows));
        const std::string store = home + "/" + kStore;
        fs::resize_file(store, 2048);

        ASSERT_EQ(::setenv("HALVERN_READ_FAULT", (std::string(row.fault) + ":" + failing).c_str(), 1), 0);
        const std::string setAside = "expect \"隐私空间的数据已损坏\"\nalert \"确定\"\nwait 1\n";
        SimRun r = runWalk(home, login + setAside + enter + "alert \"我知道了\"\nwait 1\n" + row.listed + "background\n", kScreenHeights[0],
                           kOptions);
        ::unsetenv("HALVERN_READ_FAULT");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(itemsOf(store), row.items);
        expectAllKept(home);
        std::cout << row.what << ", the vault's files after a login with the fault:\n" << listing(vaultFiles(home));

        r = runWalk(home, login + enter + "expect \"1 张照片\"\nexpect \"1 个视频\"\nexpect \"1 个文件\"\nbackground\n", kScreenHeights[0],
                    kOptions);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(itemsOf(store), "AudioInfos|1\nPicInfos|1\nVideoInfos|1\n");
        expectAllKept(home);
    }
}

TEST_F(VaultStoreDamageWalk, AStoreThatCannotBeWrittenIsToldSoAndLeftAsItIs) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = copyOfTheVault("readonly" + std::to_string(height));
        const std::string store = home + "/" + kStore;
        ASSERT_EQ(::chmod(store.c_str(), 0400), 0);
        const std::string bytes = slurpFile(store);
        const auto before = vaultFiles(home);
        SimRun r = runWalk(home, R"(tap "隐私空间"
wait 1
expect "隐私空间的数据无法写入，数据保持原样"
expectnot "隐私空间的数据已损坏"
alert "确定"
wait 1
expect "骚扰拦截"
tap "隐私空间"
wait 1
expect "隐私空间的数据无法写入，数据保持原样"
alert "确定"
wait 1
background
)",
                           height, kOptions);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(slurpFile(store), bytes);
        struct stat st {};
        ASSERT_EQ(::stat(store.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0400u);
        EXPECT_FALSE(fs::exists(home + "/Library/.zadividav/.coredata/SafeBox1.sqlite"));
        EXPECT_EQ(vaultFiles(home), before);
        ::chmod(store.c_str(), 0600);
    }
}

}  // namespace
