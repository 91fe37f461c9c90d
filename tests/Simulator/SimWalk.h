#pragma once
// What the walks of halvern-sim share: running the simulator on a script and reading what it left.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "Foundation/Sandbox.h"
#include "support/Shell.h"

namespace fs = std::filesystem;

namespace simtest {

inline const std::string kSim = std::string(HALVERN_BINARY_DIR) + "/Simulator/halvern-sim";
// The simulator with the screens only tests reach.
inline const std::string kSimWithTestScreens = std::string(HALVERN_BINARY_DIR) + "/tests/halvern-sim-test";

// The per-run token the served page sends with its commands, read from the page as a browser has it.
inline std::string pageToken(const std::string& page) {
    const std::string mark = "let token = '";
    auto at = page.find(mark);
    if (at == std::string::npos) return {};
    auto end = page.find('\'', at + mark.size());
    return end == std::string::npos ? std::string() : page.substr(at + mark.size(), end - at - mark.size());
}

struct SimRun {
    int status = -1;
    std::string out, err;
};

// Runs the simulator on a script and collects what it prints; without the loopback services unless
// the script needs them.
inline SimRun runScript(const std::string& home, const std::string& script, const std::string& options = {},
                 const std::string& sim = kSim, bool services = false) {
    std::string dir = fnd::Sandbox::tmp();
    std::ofstream(dir + "/script.sim") << script;
    std::string cmd = sim + " --home '" + home + "'" + (services ? " " : " --services none ") + options + " --script " + dir +
                      "/script.sim >" + dir + "/out.txt 2>" + dir + "/err.txt";
    SimRun r;
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto slurp = [](const std::string& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    r.out = slurp(dir + "/out.txt");
    r.err = slurp(dir + "/err.txt");
    return r;
}

// The phone sizes every walk runs on.
inline const int kScreenHeights[] = {480, 568};

// Runs a walk as a user would, on a phone `height` points tall, with the screen checked after every
// command (--check): the run fails at the first line that leads to a missing picture or text, or to
// a text cut, covered or under its contrast (Platform/UI/ScreenCheck.h). The check sees a screen at
// rest only, so a walk gives each new screen a moment (`wait 1`) before its next step. With
// `services` the loopback services run, as for runScript.
inline SimRun runWalk(const std::string& home, const std::string& script, int height, const std::string& options = {},
                      const std::string& sim = kSim, bool services = false) {
    return runScript(home, script, "--check --screen " + std::to_string(height) + " " + options, sim, services);
}

inline const char* kFirstRunWalk = R"(# first run: agreement, introduction, home panel
expect "同意"
tap "同意"
swipe 250 200 50 200
swipe 250 200 50 200
swipe 250 200 50 200
expect "开始体验"
tap "开始体验"
wait 1
expect "骚扰拦截"
)";

// After the first run: the location question answered, Wi-Fi on, the panel swiped to the scanner.
inline const char* kOpenScanner = R"(alert "Allow"
network wifi
swipe 250 300 50 300
wait 1
)";

// After the first run: the vault's first entry, a password (123456) typed twice, the suggested
// question answered (blue), the door opening on the vault's home list.
inline const char* kVaultRegistration = R"(alert "Allow"
tap "隐私空间"
wait 1
type "123456"
tap "下一步"
type "123456"
tap "确认"
type "\n"
type "blue\n"
tap "我记住了"
wait 3
)";

// The vault entered with its password (123456) from the home panel.
inline const std::string kVaultLoginWalk = R"(tap "隐私空间"
wait 1
type "123456"
tap "进入"
wait 3
)";

// From the vault's home list: a three-second tone recorded from the recordings row; the recordings
// list shows it as 录音1.
inline const char* kVaultRecordingWalk = R"(mic tone 440
tap "录音"
wait 1
tap "添加录音"
wait 1
tap "开始录音"
wait 3
tap "停止录音"
wait 1
alert "我知道了"
wait 1
)";

// From the vault's home list: a note titled "milk" (its text "eggs") written and saved; the walk
// stays on the note.
inline const char* kVaultNoteSaveWalk = R"(tap "笔记"
wait 1
tap "添加笔记"
wait 1
tap 160 129
type "milk"
tap 160 250
type "eggs"
tap "保存"
wait 1
)";

// On the keeper's first door: the master password "abc123" set on the app's own keyboard and one
// account added (邮箱, "Mail", me@example.com); the keeper is left on its list.
inline const std::string kKeeperFromItsFirstDoorWalk = R"walk(type "abc123"
tap "下一步"
wait 1
type "abc123"
tap "确认"
wait 1
tap "我记住了"
wait 1
# the list's guide, then the form's
tap 160 300
tap "添加帐号"
tap 160 300
tap "请选择分类（必选）"
tap "邮箱"
tap "名称"
type "Mail"
tap "帐号"
type "me@example.com"
tap "密码"
type "Secret#42x"
tap "保存"
alert "确定"
wait 1
)walk";

// From the vault's home list: the password keeper's first visit, as above.
inline const std::string kKeeperFirstVisitWalk = "tap \"密码保险箱\"\nwait 1\n" + kKeeperFromItsFirstDoorWalk;

// On the backup client's test screen (`--test-screen backup-client`, with the loopback services):
// three contacts and two events on the device, an account registered with a text-message code,
// then a backup of both.
inline const char* kRegisterAndBackUpWalk = R"(contact "三 张" 13800000001
contact "四 李" 13800000002
contact "五 王" 13800000003
event "例会" 2014-03-10T09:00:00 2014-03-10T10:00:00 rule=FREQ=WEEKLY;BYDAY=MO
event "生日" 2014-05-10T00:00:00 2014-05-10T00:00:00 allday
grant contacts
grant calendar
tap "Get code"
expect "Code: 0"
smscode
tap "Register"
expect "Registered"
tap "Back up"
expect "通讯录备份：3\n日程备份：2\n"
)";

// What sqlite3 answers of a store file.
inline std::string sqlite(const std::string& file, const std::string& query) {
    return shell::output("sqlite3 '" + file + "' \"" + query + "\"");
}

inline std::string slurpFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file under `dir` (relative path -> bytes), except the simulator's own copy of the bundle,
// which names the loopback ports of its run.
inline std::map<std::string, std::string> filesUnder(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = slurpFile(e.path().string());
    return out;
}

}  // namespace simtest
using namespace simtest;
