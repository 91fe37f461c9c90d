// Every seed corpus of fuzz/corpus through its target's entry point, in the ordinary build: what
// the fuzzers start from keeps working, with no clang needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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

}  // namespace
