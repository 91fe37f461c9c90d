#pragma once
// The tests run as root, whom no file's mode stops (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), while the
// app on a phone is stopped by every one. What the app does with a file or folder it may not write
// is tested in a child process that has given those two powers up, or in a command started so.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "support/KillAt.h"

namespace without_override {

// What a command line starts with to run without the two powers (setpriv, util-linux).
inline constexpr const char* kCommandPrefix = "setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search ";

// Gives up both powers for this process and all it starts later. Capabilities belong to each thread,
// so this is for a process with one thread: a child just forked.
inline bool dropFileModeOverride() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        const unsigned bit = 1u << (cap % 32);
        data[cap / 32].effective &= ~bit;
        data[cap / 32].permitted &= ~bit;
        data[cap / 32].inheritable &= ~bit;
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Runs `part` in a child process without the powers. The running test fails when the child could
// not give them up, when `part` failed an expectation (the child reports it) or threw, or when the
// child did not run it to its end.
inline void run(const std::function<void()>& part) {
    const auto end = kill_test::runInChild([&] {
        if (!dropFileModeOverride()) {
            std::fprintf(stderr, "cannot give up CAP_DAC_OVERRIDE: %s\n", std::strerror(errno));
            ::_exit(kill_test::kWriterThrew + 1);
        }
        part();
    });
    if (end && !(WIFEXITED(end->status) && WEXITSTATUS(end->status) == 0))
        ADD_FAILURE() << "the part run without CAP_DAC_OVERRIDE did not pass: " << kill_test::howItEnded(end->status);
}

}  // namespace without_override
