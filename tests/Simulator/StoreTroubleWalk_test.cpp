// The vault's and the keeper's stores on a disk that fails their reads, walked as a user meets them
// on the test simulator, whose disk fails the reads of a store file when asked (FailedReads.cpp).
// Reads that fail (the first one, the first 5, the first 10, every one) are no damage: the store is
// never set aside, the user is told it cannot be read now when it cannot, and the next launch, its
// reads whole again, shows every note, album and account it held. What the walks already take for
// damage (a store cut short, random bytes, zeros) is said to be damaged and set aside at "OK". On a
// full disk the vault speaks of the room it lacks, one alert at a time and none twice in a row.
#include <cstdlib>
#include <functional>
#include <random>

#include "SimWalk.h"

// Named, so that nothing here meets a name of another file compiled in the same batch.
namespace store_trouble_walk {

const std::string kOptions = "--start 2014-03-09T08:00:00 --tz Asia/Shanghai";

// From the keeper's list after its first account: a second one (理财, "Bank", 622200001111); the
// form starts on the category of the first.
const std::string kSecondAccountWalk = R"walk(tap "添加帐号"
tap "邮箱"
tap "理财"
tap "名称"
type "Bank"
tap "帐号"
type "622200001111"
tap "密码"
type "Pin#2024x"
tap "保存"
wait 1
)walk";

struct Store {
    const char* name;
    const char* path;        // under the home
    std::string toTheStore;  // from the home panel to where the store is used
    const char* again;       // from where the "OK" of its alert leaves to the store once more
    const char* cannotBeReadNow;
    const char* damaged;
    const char* neverWhileUnread;  // a text no failed read may lead to, besides the damage
    std::string showsAll;  // from the home panel: expects every item the store holds
    const char* holds;     // a query of what it holds, and its answer
    const char* held;
};

const Store kVault{
    "vault",
    "Library/.zadividav/.coredata/SafeBox.sqlite",
    "tap \"隐私空间\"\nwait 1\n",
    "tap \"隐私空间\"\nwait 1\n",
    "隐私空间的数据暂时无法读取，数据保持原样，请稍后再试",
    "隐私空间的数据已损坏",
    "隐私空间的数据已损坏",
    kVaultLoginWalk + R"(expect "2 个文件，共 32.00B"
tap "照片"
wait 1
expect "我的相册"
expect "旅行"
back
wait 1
tap "笔记"
wait 1
expect "milk"
expect "bread"
back
wait 1
)",
    "SELECT (SELECT COUNT(*) FROM ZFILEINFOS JOIN Z_ENTITIES USING (Z_ENT) WHERE Z_NAME = 'NoteInfos'), "
    "(SELECT COUNT(*) FROM ZDIRECTORYINFOS WHERE ZFILETYPE = 1);",
    "2|2\n",
};

const Store kKeeper{
    "keeper",
    "Library/.PrivateDoucment/Vovaro.sqlite",
    kVaultLoginWalk + "tap \"密码保险箱\"\nwait 1\n",
    "tap \"密码保险箱\"\nwait 1\n",
    "密码保险箱的数据暂时无法读取，数据保持原样，请稍后再试",
    "密码保险箱的数据已损坏",
    // The door that sets a first master password, over the one the keeper holds.
    "设置密码（6-12位）",
    kVaultLoginWalk + R"(tap "密码保险箱"
wait 1
type "abc123"
tap "登录"
wait 3
tap "邮箱"
wait 1
expect "Mail"
tap "理财"
wait 1
expect "Bank"
)",
    // Its accounts, and one password row, one settings row and the six categories: none made
    // again beside rows a failed read hid.
    "SELECT (SELECT COUNT(*) FROM ZUSERINFO), (SELECT COUNT(*) FROM ZAPPPASSWORD), (SELECT COUNT(*) FROM ZAPPINFOS), "
    "(SELECT COUNT(*) FROM ZCATEGORYINFOS);",
    "2|1|1|6\n",
};

void overwrite(const std::string& path, const std::function<char()>& byte) {
    std::string bytes(fs::file_size(path), '\0');
    for (char& c : bytes) c = byte();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class StoreTroubleWalk : public ::testing::Test {
protected:
    void SetUp() override {
        // A vault with two notes and two albums, and a keeper with two accounts, as a user leaves
        // them; the first logins' reminders of the passwords already seen.
        base_ = fnd::Sandbox::tmp() + "/base";
        SimRun made = runWalk(base_,
                              std::string(kFirstRunWalk) + kVaultRegistration + kVaultNoteSaveWalk +
                                  R"(back
wait 1
tap "添加笔记"
wait 1
tap 160 129
type "bread"
tap 160 250
type "rye"
tap "保存"
wait 1
back
wait 1
back
wait 1
tap "照片"
wait 1
tap "新相册名称"
wait 1
type "旅行\n"
wait 1
alert "我知道了"
wait 1
back
wait 1
)" + kKeeperFirstVisitWalk + kSecondAccountWalk + "background\n",
                              480, kOptions);
        ASSERT_EQ(made.status, 0) << made.err;
        made = runWalk(base_, kVaultLoginWalk + R"(alert "我知道了"
wait 1
tap "密码保险箱"
wait 1
type "abc123"
tap "登录"
wait 3
alert "我知道了"
wait 1
background
)",
                       480, kOptions);
        ASSERT_EQ(made.status, 0) << made.err;
        // Each store as an app that ended leaves it: its write-ahead log taken into the file.
        for (const Store* s : {&kVault, &kKeeper}) {
            sqlite(base_ + "/" + s->path, "PRAGMA wal_checkpoint(TRUNCATE);");
            ASSERT_EQ(sqlite(base_ + "/" + s->path, s->holds), s->held) << s->name;
        }
    }

    void walkTheTable(const Store& s) {
        const std::string aside = fs::path(s.path).replace_filename(fs::path(s.path).stem().string() + "1.sqlite").string();
        std::mt19937 random(70);
        const struct {
            const char* what;
            const char* failedReads;  // how many of the store's reads fail in the first run: none, a count, or "every"
            std::function<void(const std::string& store)> damage;
        } rows[] = {
            {"its first read failing", "1", nullptr},
            {"its first 5 reads failing", "5", nullptr},
            {"its first 10 reads failing", "10", nullptr},
            {"every read failing", "every", nullptr},
            {"cut to 2048 bytes", nullptr, [](const std::string& store) { fs::resize_file(store, 2048); }},
            {"random bytes", nullptr, [&](const std::string& store) { overwrite(store, [&] { return char(random()); }); }},
            {"zeros", nullptr, [](const std::string& store) { overwrite(store, [] { return '\0'; }); }},
        };
        int n = 0;
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(s.name) + ", " + row.what);
            const std::string home = fnd::Sandbox::tmp() + "/" + s.name + std::to_string(n++);
            fs::copy(base_, home, fs::copy_options::recursive);
            const std::string store = home + "/" + s.path;
            if (row.damage) {
                row.damage(store);
                const std::string damaged = slurpFile(store);
                SimRun r = runWalk(home, s.toTheStore + "expect \"" + s.damaged + "\"\nexpectnot \"" + s.cannotBeReadNow +
                                             "\"\nalert \"确定\"\nwait 1\nbackground\n",
                                   480, kOptions);
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_TRUE(slurpFile(home + "/" + aside) == damaged) << "the damaged store was not set aside as it was";
                continue;
            }
            // Every read failing: the store is said to be unreadable now, as often as it is tried,
            // on both phone sizes; its "OK" leaves it, and nothing is set aside.
            const bool every = std::string(row.failedReads) == "every";
            const std::string failing = "HALVERN_TEST_FAILED_READS=" + fs::path(s.path).filename().string() + ":" + row.failedReads + " ";
            for (int height : kScreenHeights) {
                if (!every && height != kScreenHeights[0]) continue;
                SCOPED_TRACE(height);
                const std::string told = "expect \"" + std::string(s.cannotBeReadNow) + "\"\nalert \"确定\"\nwait 1\n";
                SimRun r = runWalk(home,
                                   s.toTheStore + "expectnot \"" + s.damaged + "\"\nexpectnot \"" + s.neverWhileUnread + "\"\n" +
                                       (every ? told + s.again + told : "") + "expectnot \"" + s.damaged + "\"\nbackground\n",
                                   height, kOptions, failing + kSimWithTestScreens);
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_FALSE(fs::exists(home + "/" + aside)) << "the store was set aside";
            }
            // The next launch reads it whole: all it held is there.
            SimRun r = runWalk(home, s.showsAll + "background\n", 480, kOptions);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(sqlite(store, s.holds), s.held);
            EXPECT_FALSE(fs::exists(home + "/" + aside));
        }
    }

    std::string base_;
};

TEST_F(StoreTroubleWalk, TheVaultsStoreIsSetAsideWhenDamagedNeverWhenItsReadsFail) { walkTheTable(kVault); }

TEST_F(StoreTroubleWalk, TheKeepersStoreIsSetAsideWhenDamagedNeverWhenItsReadsFail) { walkTheTable(kKeeper); }

// A disk of 16 KiB free (a small file system of its own, in a mount namespace of the test's; with
// 64 KiB, whether the launch's settings save or a store's is the one refused depends on which of them
// comes first) and a vault store cut short, which SQLite cannot even look at without room for the index of its log:
// the launch tells once that the settings were not saved, the vault says it lacks room and never
// that its store is damaged, and sets nothing aside.
TEST_F(StoreTroubleWalk, OnAFullDiskTheVaultSpeaksOfRoomOnceAndOneAlertAtATime) {
    if (std::system("unshare -m --propagation private sh -c 'mount -t tmpfs -o size=4k none /mnt' 2>/dev/null") != 0)
        GTEST_SKIP() << "needs a mount namespace and a tmpfs of its own (root, or unprivileged user namespaces)";
    const std::string tmp = fnd::Sandbox::tmp(), disk = tmp + "/disk";
    fs::create_directory(disk);
    std::ofstream(tmp + "/full.sim") << R"(wait 1
texts
alert "知道了"
wait 1
expectnot "设置保存失败，更改没有保存，请稍后再试。"
tap "隐私空间"
wait 1
expect "手机存储空间不足，隐私空间的数据暂时无法读写，数据保持原样，请清理空间后再试"
expectnot "隐私空间的数据已损坏"
alert "确定"
wait 1
expectnot "出错了"
expectnot "设置保存失败，更改没有保存，请稍后再试。"
background
)";
    const std::string store = "home/" + std::string(kVault.path);
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string script = tmp + "/run.sh";
        std::ofstream(script) << "set -e\nmount -t tmpfs -o size=64m,mode=0700 none '" << disk << "'\n"
                              << "cp -a '" << base_ << "' '" << disk << "/home'\n"
                              << "truncate -s 2048 '" << disk << "/" << store << "'\n"
                              << "cp '" << disk << "/" << store << "' '" << tmp << "/before.sqlite'\n"
                              << "avail=$(df -B1 --output=avail '" << disk << "' | tail -1)\n"
                              << "head -c $((avail - 16384)) /dev/zero > '" << disk << "/fill'\n"
                              << "set +e\n'" << kSim << "' --home '" << disk << "/home' --services none --check --screen " << height << " "
                              << kOptions << " --script '" << tmp << "/full.sim' > '" << tmp << "/out.txt' 2> '" << tmp << "/err.txt'\n"
                              << "echo $? > '" << tmp << "/status.txt'\n"
                              << "cp '" << disk << "/" << store << "' '" << tmp << "/after.sqlite'\n"
                              << "ls '" << disk << "/home/Library/.zadividav/.coredata' > '" << tmp << "/coredata.txt'\n";
        ASSERT_EQ(std::system(("unshare -m --propagation private sh '" + script + "'").c_str()), 0);
        EXPECT_EQ(slurpFile(tmp + "/status.txt"), "0\n") << slurpFile(tmp + "/err.txt");
        // The launch's one alert: the settings not saved, told once.
        const std::string out = slurpFile(tmp + "/out.txt");
        EXPECT_EQ(out.find("\"设置保存失败，更改没有保存，请稍后再试。\"\n\"知道了\"\n"), 0u) << out;
        EXPECT_EQ(slurpFile(tmp + "/after.sqlite"), slurpFile(tmp + "/before.sqlite"));
        EXPECT_EQ(slurpFile(tmp + "/coredata.txt").find("SafeBox1"), std::string::npos) << slurpFile(tmp + "/coredata.txt");
    }
}

}  // namespace store_trouble_walk
