// Every seed corpus of fuzz/corpus through its target's entry point, in the ordinary build: what
// the fuzzers start from keeps working, with no clang needed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Foundation/FileManager.h"
#include "fuzz/FuzzTarget.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> corpusNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(HALVERN_FUZZ_CORPUS, ec))
        if (e.is_directory()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SeedCorpus : public testing::TestWithParam<std::string> {};

TEST_P(SeedCorpus, ReplaysThroughItsTarget) {
    fuzz::Entry entry = fuzz::target(GetParam());
    ASSERT_TRUE(entry) << "no fuzz target for corpus " << GetParam();
    int files = 0;
    for (const auto& e : fs::directory_iterator(fs::path(HALVERN_FUZZ_CORPUS) / GetParam())) {
        if (!e.is_regular_file()) continue;
        auto bytes = fnd::FileManager::readFile(e.path().string());
        ASSERT_TRUE(bytes) << e.path();
        SCOPED_TRACE(e.path().filename().string());
        static const std::uint8_t none = 0;  // libFuzzer never passes a null pointer
        EXPECT_EQ(entry(bytes->empty() ? &none : bytes->data(), bytes->size()), 0);
        ++files;
    }
    EXPECT_GT(files, 0);
}

INSTANTIATE_TEST_SUITE_P(Fuzz, SeedCorpus, testing::ValuesIn(corpusNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(SeedCorpus, EveryTargetHasOne) {
    const auto names = corpusNames();
    EXPECT_FALSE(fuzz::targetNames().empty());
    for (const auto& t : fuzz::targetNames())
        EXPECT_TRUE(std::count(names.begin(), names.end(), t)) << "fuzz/corpus/" << t << " is missing";
}

// Code that is not ours (the video decoders and scaler) writes where no sanitizer looks; glibc's
// checking allocator notices a write past the end of a block when the block is freed. The
// replays again in a process of their own under it (not in a sanitizer build, which brings its own
// allocator).
TEST(SeedCorpus, ReplaysLeaveEveryHeapBlockWhole) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator is in place";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "the sanitizer's allocator is in place";
#endif
#endif
    if (std::getenv("MALLOC_CHECK_")) GTEST_SKIP() << "this is the checked run";
    const std::string log = (fs::temp_directory_path() / ("halvern-heap-checked-" + std::to_string(::getpid()) + ".log")).string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.emplace_back("LD_PRELOAD=libc_malloc_debug.so.0");
    env.emplace_back("MALLOC_CHECK_=3");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=Fuzz/SeedCorpus.ReplaysThroughItsTarget/*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = -1;
    ASSERT_EQ(::posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::stringstream output;
    output << std::ifstream(log).rdbuf();
    fs::remove(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) : "exit " + std::to_string(WEXITSTATUS(status)))
        << "\n" << output.str().substr(output.str().size() > 4000 ? output.str().size() - 4000 : 0);
}

}  // namespace
