// The password keeper's store as each version of the app left it (1.0.0, 1.1.0, 1.1.1 and the
// current 1.1.2): the first byte picks the version, the rest is a list of edits (support/
// StoreEdits.h) of a sound store of that version. The store is opened, logged into with its master
// password, migrated when older than the app, read as the keeper's screens read it and written to.
#include "AppShell/String+LibPath.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "PasswordKeeper/DataManager.h"
#include "PasswordKeeper/KeeperEntities.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/support/StoreEdits.h"
#include "tools/keeper/KeeperStoreGen.h"

namespace {

constexpr const char* kMaster = "master1";

std::string storePath() { return libPath() + "/.PrivateDoucment/Vovaro.sqlite"; }

std::string soundStore(std::int64_t version) {
    fnd::Sandbox::setRoot(fnd::Sandbox::root());
    fnd::FileManager::removeItem(storePath());
    fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(storePath()));
    keepergen::writeStore(storePath(), version, kMaster,
                          {{"Mail", "me@example.org", "s3cret", "the notes", "ico_Email.png", 1, 100},
                           {"Forum", "forum name", "pw", std::nullopt, "ico_web.png", 3, 200}});
    return fuzz::storeFileBytes(storePath());
}

const std::string& sound(std::size_t index) {
    static const std::vector<std::string> stores = [] {
        std::vector<std::string> out;
        for (std::int64_t version : kKeeperModelVersions) out.push_back(soundStore(version));
        return out;
    }();
    return stores[index];
}

void readField(const store::ObjectPtr& account, const char* name) {
    const fnd::Value& v = account->valueForKey(name);
    if (v.isData()) decryptWithAlgorithmType(v.asData(), kCipherType3DES, kMaster);
}

}  // namespace

HALVERN_FUZZ_TARGET(keeper_store) {
    fuzz::Input in(data, size);
    const std::size_t version = in.byte() % std::size(kKeeperModelVersions);
    const std::string& store = sound(version);
    fnd::Sandbox::setRoot(fnd::Sandbox::root());
    fuzz::writeDamagedStore(storePath(), store, in);

    DataManager& k = DataManager::sharedDataManager();
    k.getTotalUserInfos();
    if (k.isRightInputPassword(kMaster)) {
        if (k.checkFileVersion() == 1) {
            k.startMigrationWithMigrationObserver(nullptr);
            fnd::DispatchQueue::drain();
        }
        for (const auto& account : k.getAllUserInformation().value_or(std::vector<store::ObjectPtr>{}))
            for (const char* field : {"dataAccount", "password", "dataUserNotes"}) readField(account, field);
        k.saveUserInformation({{"Title", fnd::Value("New")},
                               {"Account", fnd::Value("name")},
                               {"Password", fnd::Value("pw")},
                               {"IconName", fnd::Value("ico_web.png")},
                               {"CategoryID", fnd::Value(std::int64_t(0))},
                               {"PwdStrength", fnd::Value(1)},
                               {"TypeName", fnd::Value("Login")}});
    }
    k.getAllCategoryInfos();
    k.getAutoLockScreenTime();
    k.getWrongLoginPasswordTimes();
    k.getLockKeyboardTime();
    fnd::DispatchQueue::drain();
    fnd::Sandbox::setRoot(fnd::Sandbox::root());
    return 0;
}
