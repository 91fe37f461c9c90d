#pragma once
// A /sys tree of its own for each test, with the machine's restored afterwards: interfaces and
// their link-level addresses as the device utilities read them.
#include <gtest/gtest.h>

#include <string>

#include "AppShell/SysUtils.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"

class FakeNet : public testing::Test {
protected:
    SysUtils::Paths saved = SysUtils::paths();
    std::string sys = fnd::path::join(fnd::Sandbox::tmp(), "sys");

    void SetUp() override {
        SysUtils::Paths p = saved;
        p.sys = sys;
        SysUtils::setPaths(p);
        SysUtils::setPrimaryInterface("");
    }
    void TearDown() override {
        SysUtils::setPaths(saved);
        SysUtils::setPrimaryInterface("");
    }
    void add(const std::string& name, const std::string& address) {
        const std::string dir = sys + "/class/net/" + name;
        ASSERT_TRUE(fnd::FileManager::createDirectory(dir));
        ASSERT_TRUE(fnd::FileManager::writeFile(dir + "/address", std::string_view(address + "\n")));
    }
};
