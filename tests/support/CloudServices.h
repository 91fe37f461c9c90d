#pragma once
// The account and backup services on loopback for a test, sharing one store file in the test's
// sandbox, and the app's bundle pointed at them: a copy of Resources (links) whose
// UserCenterServer.plist and Info.plist name the services' addresses.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Account/AccountService.h"
#include "Backup/BackupService.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"

namespace cloudtest {

// A bundle folder in the sandbox: every resource linked, with these property lists' keys set.
inline std::string bundleWith(const std::map<std::string, fnd::Dictionary>& overrides) {
    namespace fs = std::filesystem;
    const std::string bundle = fnd::Sandbox::root() + "/TestBundle";
    std::error_code ec;
    fs::remove_all(bundle, ec);
    fs::create_directories(bundle, ec);
    for (const auto& entry : fs::directory_iterator(HALVERN_RESOURCES_DIR))
        if (!overrides.count(entry.path().filename().string()))
            fs::create_symlink(entry.path(), bundle + "/" + entry.path().filename().string(), ec);
    for (const auto& [file, keys] : overrides) {
        auto plist = fnd::plist::readFile(std::string(HALVERN_RESOURCES_DIR) + "/" + file);
        fnd::Value v = plist ? *plist : fnd::Value(fnd::Dictionary{});
        for (const auto& [k, value] : keys) v.set(k, value);
        EXPECT_TRUE(fnd::plist::writeXmlFile(bundle + "/" + file, v));
    }
    fnd::Sandbox::setBundle(bundle);
    fnd::Bundle::main().reload();
    return bundle;
}

class CloudServices : public testing::Test {
protected:
    std::string storePath = fnd::Sandbox::root() + "/Services/Cloud.sqlite";
    std::unique_ptr<svc::AccountService> account;
    std::unique_ptr<svc::BackupService> backup;

    void SetUp() override {
        fnd::FileManager::createDirectory(fnd::Sandbox::root() + "/Services");
        account = std::make_unique<svc::AccountService>(storePath);
        backup = std::make_unique<svc::BackupService>(storePath);
        ASSERT_TRUE(account->ready() && backup->ready());
        ASSERT_TRUE(account->start() && backup->start());
        bundleWith({{"UserCenterServer.plist", {{"ServerURL", account->baseURL() + "/"}}},
                    {"Info.plist", {{"ServerURL", backup->baseURL()}}}});
    }
    void TearDown() override {
        backup.reset();
        account.reset();
        fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
        fnd::Bundle::main().reload();
    }
    // The code the account service last texted to the phone.
    std::string lastCode(const std::string& phone) const {
        std::string code;
        for (const auto& m : account->messages())
            if (m.phone == phone) code = m.code;
        return code;
    }
};

}  // namespace cloudtest
