// Every test starts in a fresh, empty sandbox of its own, removed again when it passes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Foundation/DispatchQueue.h"
#include "Foundation/Sandbox.h"

namespace {
class FreshSandbox : public testing::EmptyTestEventListener {
    std::string root_;

    void OnTestStart(const testing::TestInfo&) override {
        root_ = fnd::Sandbox::makeTemporaryRoot("halvern-test");
        fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
        fnd::Sandbox::setRoot(root_);
    }

    void OnTestEnd(const testing::TestInfo& info) override {
        if (info.result() && info.result()->Passed() && !root_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(root_, ec);
        }
    }
};
}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshSandbox);
    const int result = RUN_ALL_TESTS();
    // Background work still running would meet the static destructors of what it reads.
    fnd::DispatchQueue::drain(30);
    return result;
}
