#pragma once
// Kill tests: a child process runs a writer and dies by SIGKILL at one of its named steps
// (fnd::crashPoint), leaving behind exactly what such a kill leaves on the disk.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "Foundation/CrashPoint.h"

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

}  // namespace kill_test
