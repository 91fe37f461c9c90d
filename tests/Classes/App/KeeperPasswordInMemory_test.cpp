// The keeper's master password in the process's own memory: once the keeper locks or is left, by
// its idle return, by the app going to the background or by its back button with the first
// visit's reminder up, no writable byte of the process holds the typed password any more.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "App/HalvernAppDelegate.h"
#include "App/main.h"
#include "AppShell/Configuration.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "PasswordKeeper/DataManager.h"
#include "UI/Application.h"
#include "UI/Driver.h"
#include "UI/NavigationController.h"
#include "UI/PopupView.h"
#include "UI/Screen.h"
#include "support/Texts.h"

namespace {

// Typed one key at a time, so the only whole copies are the app's own; the literal itself sits in
// read-only data, which the scan leaves out.
constexpr char kMaster[] = "qz7w3xk9";
constexpr std::size_t kMasterLength = sizeof kMaster - 1;

// How many times the password's bytes occur in the process's writable mappings. Each mapping is
// read through /proc/self/mem (a page that cannot be read is skipped rather than faulting) into a
// buffer mapped apart, which the scan itself leaves out and wipes afterwards.
int copiesInMemory() {
    struct Range {
        std::uintptr_t begin, end;
    };
    std::vector<Range> ranges;
    ranges.reserve(4096);
    if (std::FILE* maps = std::fopen("/proc/self/maps", "re")) {
        char line[512];
        while (std::fgets(line, sizeof line, maps)) {
            unsigned long begin = 0, end = 0;
            char perms[5] = {};
            if (std::sscanf(line, "%lx-%lx %4s", &begin, &end, perms) == 3 && perms[0] == 'r' && perms[1] == 'w' &&
                !std::strstr(line, "[vvar]") && !std::strstr(line, "[vsyscall]"))
                ranges.push_back({begin, end});
        }
        std::fclose(maps);
    }
    constexpr std::size_t kChunk = 1 << 20;
    auto* buffer = static_cast<char*>(::mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    int found = 0;
    if (buffer != MAP_FAILED && mem >= 0) {
        const auto self = reinterpret_cast<std::uintptr_t>(buffer);
        for (const Range& r : ranges) {
            if (r.begin < self + kChunk && self < r.end) continue;
            // Chunks overlap by less than a password, so one lying across two is counted once.
            for (std::uintptr_t at = r.begin; at < r.end;) {
                const std::size_t want = std::min<std::uintptr_t>(kChunk, r.end - at);
                const ssize_t got = ::pread(mem, buffer, want, off_t(at));
                if (got <= 0) {
                    at += 4096;
                    continue;
                }
                for (const char* p = buffer; (p = static_cast<const char*>(
                                                  ::memmem(p, std::size_t(buffer + got - p), kMaster, kMasterLength)));
                     ++p)
                    ++found;
                if (std::size_t(got) < want || at + std::size_t(got) >= r.end) {
                    at += std::size_t(got);
                    continue;
                }
                at += std::size_t(got) - (kMasterLength - 1);
            }
        }
    }
    if (mem >= 0) ::close(mem);
    if (buffer != MAP_FAILED) {
        explicit_bzero(buffer, kChunk);
        ::munmap(buffer, kChunk);
    }
    return found;
}

class KeeperPasswordInMemory : public testing::Test {
protected:
    void SetUp() override {
        fnd::Clock::useVirtual(fnd::Date{420000000});
        ui::Screen::mainScreen().configure({320, 480}, 2);
        ui::PopupView::dismissAllSilently();
    }
    void TearDown() override {
        driver.reset();
        fnd::DispatchQueue::drain(10);
        ui::Application::main(std::make_shared<ui::Application>(), std::make_shared<ui::ApplicationDelegate>());
        fnd::Clock::useReal();
    }
    // Types the password key by key on the app's own keyboard.
    void typeMaster() {
        for (char c : std::string_view(kMaster, kMasterLength)) ASSERT_TRUE(driver.type(std::string(1, c))) << driver.lastError();
    }
    ui::Driver driver;
};

}  // namespace

TEST_F(KeeperPasswordInMemory, NoCopyIsLeftAfterAnyWayOut) {
    Configuration::setObject(fnd::Bundle::main().bundleVersion(), "KeyFirstUseOrUpdateApp");  // a second run
    HalvernMain();
    driver.wait(0);
    auto& app = ui::Application::sharedApplication();
    for (const auto& button : driver.alertButtons())
        if (button == "Allow") driver.pressAlertButton(button);  // the location question
    // The vault: its password set on the first visit, or typed at its door later.
    auto enterVault = [&](bool first) {
        ASSERT_TRUE(driver.tap("隐私空间")) << driver.lastError();
        driver.wait(1);
        if (first) {
            // Its password twice, then the suggested question answered.
            ASSERT_TRUE(driver.type("123456")) << driver.lastError();
            ASSERT_TRUE(driver.tap("下一步")) << driver.lastError();
            ASSERT_TRUE(driver.type("123456")) << driver.lastError();
            ASSERT_TRUE(driver.tap("确认")) << driver.lastError();
            ASSERT_TRUE(driver.type("\n")) << driver.lastError();
            ASSERT_TRUE(driver.type("blue\n")) << driver.lastError();
            ASSERT_TRUE(driver.tap("我记住了")) << driver.lastError();
        } else {
            ASSERT_TRUE(driver.type("123456")) << driver.lastError();
            ASSERT_TRUE(driver.tap("进入")) << driver.lastError();
        }
        driver.wait(3);
        // The first entry after a launch reminds of the vault's password.
        for (const auto& button : driver.alertButtons())
            if (button == "我知道了") driver.pressAlertButton(button);
        driver.wait(1);
        ASSERT_TRUE(driver.tap("密码保险箱")) << driver.lastError() << driver.tree();
        driver.wait(1);
    };
    // The keeper's first visit sets the master password (typed twice); a later one logs in with it.
    auto enterKeeper = [&](bool first) {
        typeMaster();
        if (first) {
            ASSERT_TRUE(driver.tap(tr("Next step"))) << driver.lastError();
            driver.wait(1);
            typeMaster();
            ASSERT_TRUE(driver.tap(tr("Confirm"))) << driver.lastError();
            driver.wait(1);
            ASSERT_TRUE(driver.tap(tr("I remember it"))) << driver.lastError();
        } else {
            ASSERT_TRUE(driver.tap(tr("Login"))) << driver.lastError();
        }
        driver.wait(1.5);
        ASSERT_TRUE(DataManager::sharedDataManager().hasPasswordInMemory());
    };
    auto copiesAfter = [&](const char* way) {
        fnd::DispatchQueue::drain(10);
        driver.wait(1);
        EXPECT_FALSE(DataManager::sharedDataManager().hasPasswordInMemory()) << way;
        return copiesInMemory();
    };

    enterVault(true);
    if (HasFatalFailure()) return;
    enterKeeper(true);
    if (HasFatalFailure()) return;
    // The scan finds what the keeper holds while it is open, so a count of none below means none.
    EXPECT_GE(copiesInMemory(), 1);
    // The list's first-visit guide covers the screen: a step back pops the keeper from outside it.
    ASSERT_TRUE(driver.back()) << driver.lastError();
    EXPECT_EQ(copiesAfter("back with the guide up"), 0);

    ASSERT_TRUE(driver.tap("密码保险箱")) << driver.lastError();
    driver.wait(1);
    enterKeeper(false);
    if (HasFatalFailure()) return;
    app.enterBackground();
    EXPECT_EQ(copiesAfter("background"), 0);
    app.enterForeground();
    app.becomeActive();
    driver.wait(2);

    enterVault(false);
    if (HasFatalFailure()) return;
    enterKeeper(false);
    if (HasFatalFailure()) return;
    // No touch for a long while: the vault locks and takes the keeper with it.
    driver.wait(900);
    EXPECT_FALSE(driver.expect(tr("Add account")));
    EXPECT_EQ(copiesAfter("idle lock"), 0);
}
