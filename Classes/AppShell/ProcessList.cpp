#include "AppShell/ProcessList.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AppShell/SysUtils.h"
#include "Foundation/Text.h"

namespace {
// The flag word is the phone kernel's (its bits and texts); Linux facts are translated into it.
constexpr std::uint32_t kControllingTerminal = 1u << 1;
constexpr std::uint32_t kSetId = 1u << 8;
constexpr std::uint32_t kSystem = 1u << 9;
constexpr std::uint32_t kTraced = 1u << 11;
constexpr std::uint32_t kExiting = 1u << 13;
constexpr std::uint32_t kExec = 1u << 14;

// Linux task flags (include/linux/sched.h).
constexpr std::uint64_t kLinuxExiting = 0x4;
constexpr std::uint64_t kLinuxForkNoExec = 0x40;
constexpr std::uint64_t kLinuxKernelThread = 0x00200000;

// The phone kernel's process states.
enum : unsigned { kRunning = 2, kSleeping = 3, kStopped = 4, kZombie = 5 };

// Arguments were read from an area of at most 255 strings whose first was the executable path.
constexpr std::size_t kMaxArguments = 254;

std::string procDir(int pid) { return SysUtils::paths().proc + "/" + std::to_string(pid); }

// At most `limit` bytes of a file; absent when it cannot be opened.
std::optional<std::string> readBounded(const std::string& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string out(limit, '\0');
    in.read(out.data(), std::streamsize(limit));
    out.resize(std::size_t(in.gcount()));
    return out;
}

std::size_t argumentAreaLimit() {
    long max = sysconf(_SC_ARG_MAX);
    constexpr long kCap = 4l << 20;
    return std::size_t(max > 4096 && max < kCap ? max : kCap);
}

template <typename T>
bool parseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

struct Stat {
    std::string comm;
    char state = '?';
    long long ppid = 0, ttyNr = 0, priority = 0, nice = 0;
    std::uint64_t flags = 0, startTicks = 0;
};

// <pid>/stat: "pid (comm) state ppid ..."; the command may itself hold spaces and parentheses,
// so the fields start after the last ")".
std::optional<Stat> readStat(int pid) {
    auto text = readBounded(procDir(pid) + "/stat", 4096);
    if (!text) return std::nullopt;
    std::size_t open = text->find('('), close = text->rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    Stat s;
    s.comm = text->substr(open + 1, close - open - 1);
    std::istringstream in(text->substr(close + 1));
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    // Fields from the state on: 0 state, 1 ppid, 4 tty_nr, 6 flags, 15 priority, 16 nice, 19 starttime.
    if (f.size() < 20 || f[0].size() != 1) return std::nullopt;
    s.state = f[0][0];
    if (!parseNumber(f[1], s.ppid) || !parseNumber(f[4], s.ttyNr) || !parseNumber(f[6], s.flags) ||
        !parseNumber(f[15], s.priority) || !parseNumber(f[16], s.nice) || !parseNumber(f[19], s.startTicks))
        return std::nullopt;
    return s;
}

struct Status {
    long long uid = -1, euid = -1, gid = -1, egid = -1, tracer = 0;
};

Status readStatus(int pid) {
    Status s;
    std::istringstream in(readBounded(procDir(pid) + "/status", 1 << 16).value_or(""));
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::string key;
        f >> key;
        if (key == "Uid:")
            f >> s.uid >> s.euid;
        else if (key == "Gid:")
            f >> s.gid >> s.egid;
        else if (key == "TracerPid:")
            f >> s.tracer;
    }
    return s;
}

std::uint32_t flagWord(const Stat& st, const Status& status) {
    std::uint32_t w = 0;
    if (st.ttyNr != 0) w |= kControllingTerminal;
    if ((status.uid >= 0 && status.uid != status.euid) || (status.gid >= 0 && status.gid != status.egid)) w |= kSetId;
    if (st.flags & kLinuxKernelThread)
        w |= kSystem;
    else if (!(st.flags & kLinuxForkNoExec))
        w |= kExec;
    if (status.tracer != 0) w |= kTraced;
    if (st.flags & kLinuxExiting) w |= kExiting;
    return w;
}

unsigned stateCode(char state) {
    switch (state) {
    case 'R': return kRunning;
    case 'S':
    case 'D':
    case 'I':
    case 'W':
    case 'P':
    case 'K': return kSleeping;
    case 'T':
    case 't': return kStopped;
    case 'Z':
    case 'X':
    case 'x': return kZombie;
    default: return 0;
    }
}

std::string ownerName(long long uid) {
    if (uid < 0) return "UNKNOWN USER";
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(std::size_t(size > 0 ? size : 16384));
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(uid_t(uid), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_name)
        return "UNKNOWN USER";
    return found->pw_name;
}

// Boot time in seconds since 1970 ("btime" of <proc>/stat).
std::optional<long long> bootTime() {
    std::istringstream in(readBounded(SysUtils::paths().proc + "/stat", 1 << 20).value_or(""));
    for (std::string line; std::getline(in, line);) {
        long long v;
        if (line.rfind("btime ", 0) == 0 && parseNumber(line.substr(6), v)) return v;
    }
    return std::nullopt;
}
}  // namespace

namespace processlist_detail {
std::vector<std::string> processFlagTexts(std::uint32_t flags) {
    static const std::pair<int, const char*> kTexts[] = {
        {0, "Process may hold POSIX advisory lock"},
        {1, "Process has a controlling terminal"},
        {4, "Parent waiting for child(ren) exec/exit"},
        {5, "Process has started profiling"},
        {6, "Selecting; wakeup/waiting danger"},
        {7, "Process was stopped and continued"},
        {8, "Process has set group id privileges"},
        {9, "System process: no signals, stats, or swap"},
        {10, "Process is timing out during sleep"},
        {11, "Debugged process being traced"},
        {13, "Process working on exit"},
        {14, "Process called exec"},
        {15, "Owe process an addupc() call at next ast."},
        {16, "P_AFFINITY"},
        {17, "P_TRANSLATED or P_CLASSIC"},
        {21, "Process called reboot()"},
        {22, "Process is TBE"},
        {28, "Process is not using shared libs"},
        {29, "Forced quota for root"},
        {30, "No zombies when child processes exit"},
        {31, "No hang on remote filesystem operations"},
    };
    if (flags == 0) return {"No flags"};
    std::vector<std::string> out;
    for (const auto& [bit, text] : kTexts)
        if (flags & (1u << bit)) out.emplace_back(text);
    if (out.empty()) out.emplace_back("Unknown flag");
    return out;
}
}  // namespace processlist_detail

// The phone walked its kernel's table (newest first, ending with the kernel's own entry, which
// it skipped) backwards. Linux lists no kernel entry, so every numeric folder counts, in
// ascending order of process id.
fnd::Array runningProcessDescriptions() {
    std::vector<int> pids;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(SysUtils::paths().proc, ec)) {
        int pid;
        if (parseNumber(e.path().filename().string(), pid) && pid > 0) pids.push_back(pid);
    }
    std::sort(pids.begin(), pids.end());
    fnd::Array out;
    for (int pid : pids) {
        fnd::Dictionary d = processDescription(pid);
        if (!d.empty()) out.emplace_back(std::move(d));
    }
    return out;
}

fnd::Dictionary processDescription(int pid) {
    if (pid <= 0) return {};
    auto st = readStat(pid);
    if (!st) return {};
    const Status status = readStatus(pid);
    const std::uint32_t flags = flagWord(*st, status);

    // Names and arguments are whatever bytes other programs chose; the texts made of them are
    // valid UTF-8.
    using fnd::text::toValidUtf8;
    fnd::Dictionary d;
    d["Process Name"] = toValidUtf8(processExecutableName(pid).value_or(st->comm));
    d["Process PID Number"] = pid;
    // Without a boot time the start cannot be placed in time, and the key stays out.
    if (auto boot = bootTime()) {
        long hz = sysconf(_SC_CLK_TCK);
        d["Process Start Time"] = fnd::Date::fromUnix(double(*boot) + double(st->startTicks) / double(hz > 0 ? hz : 100));
    }
    fnd::Array flagTexts;
    for (auto& t : processlist_detail::processFlagTexts(flags)) flagTexts.emplace_back(std::move(t));
    d["Process Flags"] = std::move(flagTexts);
    d["Process Flag Value"] = flags;
    d["Process Status"] = "";
    d["Process Status Value"] = stateCode(st->state);
    d["Process System Priority"] = st->priority;
    d["Process Nice Value"] = st->nice;
    d["Process Parent PID"] = st->ppid;
    d["Process Owner"] = toValidUtf8(ownerName(status.euid));

    std::vector<std::string> args, env;
    processArgumentsAndEnvironment(pid, args, env);
    std::string joined;
    for (const auto& a : args) joined += (joined.empty() ? "" : " ") + a;
    d["Process Arguments"] = toValidUtf8(joined);
    d["Process Environment"] = fnd::Array{};
    return d;
}

std::optional<std::string> processExecutableName(int pid) {
    if (pid <= 0) return std::nullopt;
    std::error_code ec;
    std::string path = std::filesystem::read_symlink(procDir(pid) + "/exe", ec).string();
    if (ec || path.empty()) return std::nullopt;
    // An executable replaced or removed since it started is shown with this mark.
    static const std::string kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        path.resize(path.size() - kDeleted.size());
    std::string name = path.substr(path.rfind('/') + 1);
    if (name.empty()) return std::nullopt;
    return name;
}

// The phone's argument area held the executable path, the arguments and then the environment,
// and was split by a guess at which strings looked like "NAME=value". Linux keeps the arguments
// apart (<pid>/cmdline), so every string there is an argument, "=" or not, and the environment
// stays unread.
void processArgumentsAndEnvironment(int pid, std::vector<std::string>& arguments, std::vector<std::string>&) {
    auto area = pid > 0 ? readBounded(procDir(pid) + "/cmdline", argumentAreaLimit()) : std::nullopt;
    if (!area) {
        arguments.emplace_back("Not Available");
        return;
    }
    std::size_t added = 0;
    for (std::size_t start = 0; start < area->size() && added < kMaxArguments;) {
        std::size_t end = area->find('\0', start);
        if (end == std::string::npos) end = area->size();
        if (end > start) {
            arguments.push_back(area->substr(start, end - start));
            ++added;
        }
        start = end + 1;
    }
    if (added == 0) arguments.emplace_back("None");
}
