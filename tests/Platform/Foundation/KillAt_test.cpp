// The kill tests' own harness: a writer that ends otherwise than killed at its step, or run to its
// end, fails the test that ran it, so that no kill test passes over a writer that crashes.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <stdexcept>

#include "Foundation/CrashPoint.h"
#include "Foundation/Sandbox.h"
#include "support/KillAt.h"

namespace {

void passFileOperations(int n) {
    for (int i = 0; i < n; ++i) fnd::crashPoint(fnd::kFileOperationStep);
}

[[noreturn]] void abortWithoutCore() {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    std::abort();
}

}  // namespace

TEST(KillAt, AWriterKilledAtItsStepOrRunToItsEndPasses) {
    EXPECT_NE(kill_test::runKilledAt(fnd::kFileOperationStep, [] { passFileOperations(3); }, 2), 0);
    EXPECT_EQ(kill_test::runKilledAt(fnd::kFileOperationStep, [] { passFileOperations(3); }, 4), 0);
}

TEST(KillAt, AWriterThatEndsAnyOtherWayFailsSayingHow) {
    const struct {
        const char* what;
        void (*writer)();
        const char* says;
    } cases[] = {
        {"an abort at its second operation", [] { passFileOperations(1); abortWithoutCore(); }, "died by signal 6"},
        {"a non-zero exit", [] { passFileOperations(1); ::_exit(3); }, "exited with status 3"},
        {"a SIGKILL of its own", [] { ::kill(::getpid(), SIGKILL); }, "signal 9 (Killed) elsewhere than at its step"},
        {"an exception", [] { throw std::runtime_error("disk gone"); }, "threw an exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NONFATAL_FAILURE(kill_test::runKilledAt(fnd::kFileOperationStep, c.writer, 2), c.says);
    }
}

// As a kill test meets it: the writer is killed at its first operation, then dies by itself at
// its second; that is a failure, not a writer of two operations that finished.
TEST(KillAt, EveryFileOperationFailsOnAWriterThatAbortsAtItsSecond) {
    const std::string base = fnd::Sandbox::root();
    int checks = 0;
    EXPECT_NONFATAL_FAILURE(kill_test::killAtEveryFileOperation(
                                base, [] {}, [] { passFileOperations(1); abortWithoutCore(); }, [&](int) { ++checks; }),
                            "died by signal 6");
    EXPECT_EQ(checks, 2);
    fnd::Sandbox::setRoot(base);
}
