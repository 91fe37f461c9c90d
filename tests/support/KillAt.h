#pragma once
// Kill tests: a child process runs a writer and dies by SIGKILL at one of its named steps
// (fnd::crashPoint), leaving behind exactly what such a kill leaves on the disk. A child that was
// not killed there must have run its writer to the end and exited 0, else the test fails.
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Foundation/CrashPoint.h"
#include "Foundation/Sandbox.h"

namespace kill_test {

inline const char*& stepToDieAt() {
    static const char* step = nullptr;
    return step;
}

// How many more times the step is passed before the kill (0: the next time).
inline int& passesLeft() {
    static int left = 0;
    return left;
}

// Set by a child just before it kills itself at its step, in memory it shares with the test: a
// SIGKILL from anywhere else (the child's own code, the system) is not a kill at the step.
inline volatile int* diedAtStep() {
    static auto* flag = [] {
        void* m = ::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        return m == MAP_FAILED ? nullptr : static_cast<volatile int*>(m);
    }();
    return flag;
}

inline void dieAtStep(const char* step) {
    if (!stepToDieAt() || std::strcmp(step, stepToDieAt()) != 0) return;
    if (passesLeft()-- == 0) {
        *diedAtStep() = 1;
        ::kill(::getpid(), SIGKILL);
    }
}

// The exit statuses of a child whose writer returned after failing an expectation, or threw.
inline constexpr int kWriterFailedAnExpectation = 121;
inline constexpr int kWriterThrew = 122;

// The failures the running test has recorded so far (in this process).
inline int failuresSoFar() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (!test) return 0;
    int failures = 0;
    for (int i = 0; i < test->result()->total_part_count(); ++i) failures += test->result()->GetTestPartResult(i).failed();
    return failures;
}

// How a child that was not killed at its step ended, in words.
inline std::string howItEnded(int status) {
    if (WIFEXITED(status)) {
        switch (WEXITSTATUS(status)) {
            case kWriterFailedAnExpectation: return "it failed an expectation (above)";
            case kWriterThrew: return "it threw an exception";
            default: return "it exited with status " + std::to_string(WEXITSTATUS(status));
        }
    }
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* name = ::strsignal(sig);
        return "it died by signal " + std::to_string(sig) + " (" + (name ? name : "?") + ")" +
               (sig == SIGKILL ? " elsewhere than at its step" : "");
    }
    return "it ended with wait status " + std::to_string(status);
}

// A child process that has ended: its id and its wait status.
struct ChildEnd {
    pid_t pid;
    int status;
};

// Runs `part` in a forked child that exits 0 once it ran to its end, kWriterFailedAnExpectation
// when it failed an expectation of its own, kWriterThrew when it threw. How the child ended, or
// nothing (the running test failed, saying why) when no child could be started or waited for.
inline std::optional<ChildEnd> runInChild(const std::function<void()>& part) {
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "cannot start a child process: " << std::strerror(errno);
        return std::nullopt;
    }
    if (pid == 0) {
        const int failuresBefore = failuresSoFar();
        try {
            part();
        } catch (...) {
            ::_exit(kWriterThrew);
        }
        std::fflush(nullptr);
        ::_exit(failuresSoFar() > failuresBefore ? kWriterFailedAnExpectation : 0);
    }
    int status = 0;
    pid_t waited;
    while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited != pid) {
        ADD_FAILURE() << "cannot wait for the child process: " << std::strerror(errno);
        return std::nullopt;
    }
    return ChildEnd{pid, status};
}

// Runs `writer` in a child that is killed at the `occurrence`-th time it reaches `step` (from 1);
// the child's process id when it died so, else 0: the writer ran to its end. A child that ended
// any other way (another signal, an exit, an exception, a failed expectation of the writer's own,
// which the child's end would otherwise hide) fails the running test, saying how it ended, and
// also answers 0: a writer that dies before its step must not pass for one that finished.
inline pid_t runKilledAt(const char* step, const std::function<void()>& writer, int occurrence = 1) {
    if (!diedAtStep()) {
        ADD_FAILURE() << "no shared memory for the kill test";
        return 0;
    }
    *diedAtStep() = 0;
    const auto end = runInChild([&] {
        stepToDieAt() = step;
        passesLeft() = occurrence - 1;
        fnd::setCrashPointHook(dieAtStep);
        writer();
    });
    if (!end) return 0;
    if (WIFSIGNALED(end->status) && WTERMSIG(end->status) == SIGKILL && *diedAtStep()) return end->pid;
    if (!(WIFEXITED(end->status) && WEXITSTATUS(end->status) == 0))
        ADD_FAILURE() << "the writer was not killed at \"" << step << "\" #" << occurrence << " and did not run to its end: "
                      << howItEnded(end->status);
    return 0;
}

// Runs `writer` killed before its 1st, 2nd, ... file operation, each time in a fresh copy of the
// sandbox `base` made the current one and readied by `ready`, until it runs to its end; `check`
// sees what each run left (killedAt: the operation it died before; 0: the run that finished).
// Answers the number of file operations the writer made.
inline int killAtEveryFileOperation(const std::string& base, const std::function<void()>& ready,
                                    const std::function<void()>& writer, const std::function<void(int killedAt)>& check) {
    for (int n = 1;; ++n) {
        if (n >= 400) {
            ADD_FAILURE() << "the writer never finished";
            return -1;
        }
        const std::string root = fnd::Sandbox::makeTemporaryRoot("kill");
        std::filesystem::copy(base, root, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        fnd::Sandbox::setRoot(root);
        ready();
        const bool killed = runKilledAt(fnd::kFileOperationStep, writer, n) != 0;
        {
            SCOPED_TRACE(killed ? "killed before file operation " + std::to_string(n) : "finished");
            check(killed ? n : 0);
        }
        std::filesystem::remove_all(root);
        if (!killed) {
            std::printf("[ kills    ] %d file operations\n", n - 1);
            return n - 1;
        }
    }
}

}  // namespace kill_test
