#pragma once
// Kill tests: a child process runs a writer and dies by SIGKILL at one of its named steps
// (fnd::crashPoint), leaving behind exactly what such a kill leaves on the disk.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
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

inline void dieAtStep(const char* step) {
    if (!stepToDieAt() || std::strcmp(step, stepToDieAt()) != 0) return;
    if (passesLeft()-- == 0) ::kill(::getpid(), SIGKILL);
}

// Runs `writer` in a child that is killed at the `occurrence`-th time it reaches `step` (from 1);
// the child's process id when it died so, else 0 (it finished, failed or died otherwise).
inline pid_t runKilledAt(const char* step, const std::function<void()>& writer, int occurrence = 1) {
    pid_t pid = ::fork();
    if (pid < 0) return 0;
    if (pid == 0) {
        stepToDieAt() = step;
        passesLeft() = occurrence - 1;
        fnd::setCrashPointHook(dieAtStep);
        writer();
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return 0;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? pid : 0;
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
