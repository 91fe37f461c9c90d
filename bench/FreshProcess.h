#pragma once
// Runs work in a process executed afresh from the benchmark's own program (not a fork of it), so
// that the work meets the loader, the allocator, the page tables and every cache as a program
// meets them at its start, and reports the wall time the work took there. The work is registered
// by name; the program's main (HALVERN_BENCH_MAIN_WITH_FRESH_PROCESSES) runs it when started so.
// For benchmarks with manual time: state.SetIterationTime(secondsInFreshProcess("name", arg)).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

using FreshWork = std::function<bool(const std::string& argument)>;

struct FreshEntry {
    FreshWork work;
    std::function<void()> prepare;  // run before the timing starts (what the program has by then)
};

inline std::map<std::string, FreshEntry>& freshWorks() {
    static std::map<std::string, FreshEntry> works;
    return works;
}

// Registers work a fresh process can be asked to run: `static bool r = registerFreshWork(...)`.
inline bool registerFreshWork(const std::string& name, FreshWork work, std::function<void()> prepare = nullptr) {
    freshWorks()[name] = {std::move(work), std::move(prepare)};
    return true;
}

inline constexpr const char* kFreshWorkVariable = "HALVERN_BENCH_FRESH_WORK";
inline constexpr const char* kFreshArgumentVariable = "HALVERN_BENCH_FRESH_ARGUMENT";
inline constexpr const char* kFreshChannelVariable = "HALVERN_BENCH_FRESH_CHANNEL";

// In a process started by secondsInFreshProcess: runs the work, sends its seconds (negative when
// it failed) and answers the exit status; otherwise -1.
inline int runFreshWorkIfAsked() {
    const char* name = std::getenv(kFreshWorkVariable);
    const char* channel = std::getenv(kFreshChannelVariable);
    if (!name || !channel) return -1;
    auto it = freshWorks().find(name);
    if (it == freshWorks().end()) return 2;
    const char* argument = std::getenv(kFreshArgumentVariable);
    if (it->second.prepare) it->second.prepare();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = it->second.work(argument ? argument : "");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) seconds = -1;
    const int fd = std::atoi(channel);
    return ::write(fd, &seconds, sizeof seconds) == ssize_t(sizeof seconds) ? 0 : 1;
}

// Negative when the child failed (the work returned false, or the child died).
inline double secondsInFreshProcess(const std::string& work, const std::string& argument = "") {
    int channel[2];
    if (::pipe(channel) != 0) return -1;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kFreshWorkVariable) + "=" + work);
    env.push_back(std::string(kFreshArgumentVariable) + "=" + argument);
    env.push_back(std::string(kFreshChannelVariable) + "=" + std::to_string(channel[1]));
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t child = -1;
    const int rc = ::posix_spawn(&child, self, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    double seconds = -1;
    if (rc == 0 && ::read(channel[0], &seconds, sizeof seconds) != ssize_t(sizeof seconds)) seconds = -1;
    ::close(channel[0]);
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

}  // namespace bench

// The program's main in place of the benchmark library's: a process started for fresh work runs
// only that work.
#define HALVERN_BENCH_MAIN_WITH_FRESH_PROCESSES()                                \
    int main(int argc, char** argv) {                                            \
        if (const int status = bench::runFreshWorkIfAsked(); status >= 0) return status; \
        benchmark::Initialize(&argc, argv);                                      \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;        \
        benchmark::RunSpecifiedBenchmarks();                                     \
        benchmark::Shutdown();                                                   \
        return 0;                                                                \
    }
