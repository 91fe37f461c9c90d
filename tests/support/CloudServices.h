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
#include "Net/URLConnection.h"
#include "AppShell/Configuration.h"
#include "Crypto/Digest.h"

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
    // A central account logged in as the account screens leave it: the service's session in the
    // cookie store (handed out by a rule of the test's own) and the login state in the settings.
    void signIn(const std::string& name, const std::string& password = "secret1", const std::string& phone = "13800000000") {
        ASSERT_TRUE(account->addCentralAccount(name, password, phone));
        const std::int64_t id = account->store().centralByName(name)->id;
        account->on("GET", "/test-session", [this, id](const svc::RecordedRequest&) {
            svc::Reply r = svc::Reply::text("{}");
            r.headers.emplace_back("Set-Cookie", "hvsid=" + account->store().newSession(id, 4e9) + "; Max-Age=86400; Path=/");
            return r;
        });
        ASSERT_TRUE(net::URLConnection::sendSynchronousRequest(net::URLRequest(account->baseURL() + "/test-session")));
        Configuration::setObject(fnd::Value(name), "KeyLoginAccount");
        Configuration::setObject(fnd::Value(0), "KeyLoginRetCode");
    }
    // A legacy account as a login answered 1000 leaves it.
    void signInLegacy(const std::string& phone, const std::string& password = "oldpass") {
        ASSERT_TRUE(account->addLegacyAccount(phone, password));
        Configuration::setObject(fnd::Value(phone), "KeyLoginAccount");
        Configuration::setObject(fnd::Value(crypto::md5Hex(password, false)), "KeyLoginPassWord");
        Configuration::setObject(fnd::Value(1000), "KeyLoginRetCode");
        Configuration::setObject(fnd::Value("1"), "KeyNotActivated");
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
