#pragma once
// Runs work in a child process of its own (fork), so that it meets the allocator and the page
// tables as a program meets them at its start, and reports the wall time the work took there.
// For benchmarks with manual time: state.SetIterationTime(secondsInFreshProcess(...)).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace bench {

// Negative when the child failed (the work returned false, or the child died).
inline double secondsInFreshProcess(const std::function<bool()>& work) {
    int channel[2];
    if (::pipe(channel) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::close(channel[0]);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = work();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) seconds = -1;
        const bool sent = ::write(channel[1], &seconds, sizeof seconds) == ssize_t(sizeof seconds);
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    double seconds = -1;
    if (::read(channel[0], &seconds, sizeof seconds) != ssize_t(sizeof seconds)) seconds = -1;
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

}  // namespace bench
