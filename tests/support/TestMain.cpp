// Every test starts in a fresh, empty sandbox of its own, removed again when it ends. Everything a
// test program and the programs it starts put in the temporary folder goes into one folder of the
// program's own (TMPDIR points there), removed when the program ends, so a test run leaves nothing
// behind, failed tests included. HALVERN_KEEP_SANDBOX=1 keeps them, to look at a failure. A store
// record used away from its context's thread fails the test that uses it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Foundation/Confinement.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/Sandbox.h"

namespace {
bool keep() {
    const char* k = std::getenv("HALVERN_KEEP_SANDBOX");
    return k && *k && std::string(k) != "0";
}

void removeTree(const std::string& path) {
    if (path.empty() || keep()) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

class FreshSandbox : public testing::EmptyTestEventListener {
    std::string root_;

    void OnTestStart(const testing::TestInfo&) override {
        root_ = fnd::Sandbox::makeTemporaryRoot("halvern-test");
        fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
        fnd::Sandbox::setRoot(root_);
    }

    void OnTestEnd(const testing::TestInfo& info) override {
        if (info.result() && info.result()->Failed() && keep()) std::fprintf(stderr, "sandbox kept: %s\n", root_.c_str());
        removeTree(root_);
        root_.clear();
    }
};
}  // namespace

int main(int argc, char** argv) {
    const std::string scratch = fnd::Sandbox::makeTemporaryRoot("halvern-tests");
    if (!scratch.empty()) ::setenv("TMPDIR", scratch.c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshSandbox);
    // An object used away from the thread it belongs to is a race whether or not this run shows
    // it: the test that does so fails every time.
    fnd::Confinement::setViolationHandler([](const std::string& report) { ADD_FAILURE() << report; });
    const int status = RUN_ALL_TESTS();
    // Background work still running would meet the static destructors of what it reads.
    fnd::DispatchQueue::drain(30);
    removeTree(scratch);
    return status;
}
