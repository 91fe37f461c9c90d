/*
 * Checks how process descriptions are assembled from a proc folder. The fixture points SysUtils at
 * a prepared folder, so the expected values are fixed, and puts the default paths back after each
 * test. The tests compare single descriptions, the whole list and the raw argument reader, and one
 * builds its own folder in the sandbox for names that are not UTF-8. The last two need no fixture:
 * one maps flag bits to texts, the other describes the running test itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "AppShell/ProcessList.h"
#include "AppShell/SysUtils.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "support/Fixtures.h"

namespace {
// A fake proc folder: systemd (1), a kernel thread (2), a traced set-id renderer whose command
// holds parentheses and whose executable was replaced (300), a zombie (410), a process that ended
// while being listed (411), a garbled stat line (500) and a stopped process whose arguments and
// status cannot be read (1000).
class ProcessList : public testing::Test {
protected:
    void SetUp() override {
        SysUtils::Paths p;
        p.proc = fixturePath("probes/proc");
        SysUtils::setPaths(p);
    }
    // The paths are shared by the whole program, so a fake folder left in place would reach the
    // live test at the end.
    void TearDown() override { SysUtils::setPaths(SysUtils::Paths{}); }
};

// Turns an array value into plain strings so that a whole list is compared at once, order
// included.
std::vector<std::string> texts(const fnd::Value& v) {
    std::vector<std::string> out;
    for (const auto& e : v.asArray()) out.push_back(e.asString());
    return out;
}
}  // namespace

TEST_F(ProcessList, DescribesEachProcess) {
    struct Case {
        int pid;
        const char* name;
        std::int64_t parent, status, priority, nice, flagValue;
        std::vector<std::string> flags;
        const char* owner;
        const char* arguments;
    } cases[] = {
        {1, "systemd", 0, 3, 20, 0, 0x4000, {"Process called exec"}, "root", "/sbin/init splash"},
        {2, "kthreadd", 0, 3, 20, 0, 0x200, {"System process: no signals, stats, or swap"}, "root", "None"},
        {300, "webview", 1, 2, 30, 10, 0x4902,
         {"Process has a controlling terminal", "Process has set group id privileges", "Debugged process being traced",
          "Process called exec"},
         "UNKNOWN USER", "webview --type=renderer LANG=C x y"},
        {410, "defunct", 300, 5, 20, 0, 0x2000, {"Process working on exit"}, "root", "None"},
        {1000, "sleeper", 1, 4, 25, 5, 0, {"No flags"}, "UNKNOWN USER", "Not Available"},
    };
    for (const Case& c : cases) {
        // Adds the pid to each failure message, since all the cases share the same expectations.
        SCOPED_TRACE(c.pid);
        fnd::Value d(processDescription(c.pid));
        EXPECT_EQ(d["Process Name"].asString(), c.name);
        EXPECT_EQ(d["Process PID Number"].asInt(), c.pid);
        EXPECT_EQ(d["Process Parent PID"].asInt(), c.parent);
        EXPECT_EQ(d["Process Status Value"].asInt(), c.status);
        // The status text is empty for each of these processes; the number above is what tells the
        // states apart.
        EXPECT_EQ(d["Process Status"].asString(), "");
        EXPECT_EQ(d["Process System Priority"].asInt(), c.priority);
        EXPECT_EQ(d["Process Nice Value"].asInt(), c.nice);
        EXPECT_EQ(d["Process Flag Value"].asInt(), c.flagValue);
        // For pid 300 the value 0x4902 is 0x2 + 0x100 + 0x800 + 0x4000, which gives four texts. A
        // value of 0 gives the single text "No flags", not an empty list.
        EXPECT_EQ(texts(d["Process Flags"]), c.flags);
        EXPECT_EQ(d["Process Owner"].asString(), c.owner);
        EXPECT_EQ(d["Process Arguments"].asString(), c.arguments);
        // The type is checked first because the environment must be present as an empty array, not
        // left out.
        ASSERT_TRUE(d["Process Environment"].isArray());
        EXPECT_EQ(d["Process Environment"].size(), 0u);
    }
}

TEST_F(ProcessList, StartTimeCountsFromBoot) {
    fnd::Value d(processDescription(300));
    // Boot time plus the start ticks divided by the tick rate: at 100 ticks a second, 12345 ticks
    // are 123.45 seconds. The rate is asked from the system because it can differ between
    // machines.
    const double expected = 1700000000.0 + 12345.0 / double(sysconf(_SC_CLK_TCK));
    EXPECT_DOUBLE_EQ(d["Process Start Time"].asDate().unixTime(), expected);
}

TEST_F(ProcessList, ListsReadableProcessesInPidOrder) {
    std::vector<std::int64_t> pids;
    for (const auto& d : runningProcessDescriptions()) pids.push_back(d["Process PID Number"].asInt());
    // The order is numeric; sorted as text, 1000 would come before 2. The ended process 411 and
    // the garbled 500 are left out without stopping the listing.
    EXPECT_EQ(pids, (std::vector<std::int64_t>{1, 2, 300, 410, 1000}));
}

TEST_F(ProcessList, UnreadableProcessGivesNothing) {
    // Covers a process that ended, a garbled stat line, a pid with no folder and two numbers that
    // are no valid pid.
    for (int pid : {411, 500, 999999, 0, -1}) {
        EXPECT_TRUE(processDescription(pid).empty()) << pid;
        EXPECT_FALSE(processExecutableName(pid)) << pid;
    }
    SysUtils::Paths p;
    p.proc = fixturePath("probes/missing");
    SysUtils::setPaths(p);
    EXPECT_TRUE(runningProcessDescriptions().empty());
}

TEST_F(ProcessList, ArgumentsAppendAndEnvironmentStaysUnread) {
    // The list starts with an entry of its own to show that the reader appends and does not clear
    // what the caller had.
    std::vector<std::string> args{"kept"}, env;
    processArgumentsAndEnvironment(300, args, env);
    // "x y" stays one argument here, while the description joins arguments with spaces and loses
    // that border. LANG=C counts as an argument although it looks like an environment setting.
    EXPECT_EQ(args, (std::vector<std::string>{"kept", "webview", "--type=renderer", "LANG=C", "x y"}));
    EXPECT_TRUE(env.empty());
}

// Other programs name themselves and their arguments with any bytes; the texts are valid UTF-8,
// each malformed byte one U+FFFD, in the name from the executable's path as from the command.
TEST_F(ProcessList, TextsOfBytesThatAreNotUtf8AreMadeValid) {
    const std::string proc = fnd::Sandbox::tmp() + "/proc";
    ASSERT_TRUE(fnd::FileManager::createDirectory(proc + "/600"));
    ASSERT_TRUE(fnd::FileManager::createDirectory(proc + "/601"));
    ASSERT_TRUE(fnd::FileManager::writeFile(proc + "/stat", std::string_view("btime 1700000000\n")));
    for (const char* pid : {"600", "601"})
        ASSERT_TRUE(fnd::FileManager::writeFile(proc + "/" + pid + "/stat",
                                                std::string(pid) + " (r\xffun) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 100\n"));
    static const char cmdline[] = "r\xffun\0--name=\xE4\xB8";
    // sizeof counts the closing zero byte, so the last argument is terminated as in a real cmdline
    // file. Its two final bytes are the start of a three-byte character that is cut off.
    ASSERT_TRUE(fnd::FileManager::writeFile(proc + "/600/cmdline", std::string_view(cmdline, sizeof cmdline)));
    // The target need not exist, since the name comes from the link's own text. Process 600 has no
    // such link and so takes its name from the command in its stat line.
    ASSERT_EQ(::symlink("/opt/\xFEtool", (proc + "/601/exe").c_str()), 0);
    SysUtils::Paths p;
    p.proc = proc;
    SysUtils::setPaths(p);
    // This is U+FFFD in UTF-8. The cut-off character in the arguments of 600 gives two of them,
    // one per byte.
    const std::string bad = "\xEF\xBF\xBD";
    struct Case {
        int pid;
        std::string name, arguments;
    } cases[] = {{600, "r" + bad + "un", "r" + bad + "un --name=" + bad + bad}, {601, bad + "tool", "Not Available"}};
    for (const auto& c : cases) {
        fnd::Value d(processDescription(c.pid));
        EXPECT_EQ(d["Process Name"].asString(), c.name) << c.pid;
        EXPECT_EQ(d["Process Arguments"].asString(), c.arguments) << c.pid;
    }
}

TEST(ProcessFlags, Texts) {
    using processlist_detail::processFlagTexts;
    EXPECT_EQ(processFlagTexts(0), std::vector<std::string>{"No flags"});
    EXPECT_EQ(processFlagTexts(0x4 | 0x1000), std::vector<std::string>{"Unknown flag"});  // bits without a text
    // The bit 0x4 has no text and is dropped silently here, because other bits do have one;
    // "Unknown flag" appears when no set bit has a text.
    EXPECT_EQ(processFlagTexts(0x80000001u | 0x4),
              (std::vector<std::string>{"Process may hold POSIX advisory lock", "No hang on remote filesystem operations"}));
}

// Runs without the fixture and so reads the system's real proc folder; getpid and getppid supply
// the values to compare with.
TEST(ProcessListLive, FindsThisProcess) {
    fnd::Value d(processDescription(int(getpid())));
    ASSERT_TRUE(d.isDictionary());
    EXPECT_EQ(d["Process PID Number"].asInt(), getpid());
    EXPECT_FALSE(d["Process Name"].asString().empty());
    EXPECT_EQ(d["Process Parent PID"].asInt(), getppid());
}
