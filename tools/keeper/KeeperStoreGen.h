#pragma once
// Writes password-keeper stores as the app's versions 1.0.0, 1.1.0 and 1.1.1 left them: the model
// of that version, the settings row, the master-password row under the given password, the
// categories and the accounts (names and notes in plain text before 1.1.1, enciphered from then on).
// Used by the migration tests and by keeper-storegen.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PasswordKeeper/Data+Encryption.h"
#include "PasswordKeeper/IconData.h"
#include "PasswordKeeper/KeeperEntities.h"
#include "Store/Context.h"
#include "ZadiviDav/Data/SafeBoxSettings.h"

namespace keepergen {

struct Account {
    std::string title, account, password;
    std::optional<std::string> notes;
    std::string iconName;
    std::int64_t categoryId = 0;  // stored from version 1.1.0 on
    double timeStamp = 0;          // seconds since 2001
};

inline fnd::Value cipher(const std::string& plain, const std::string& key) {
    auto c = encryptWithAlgorithmType(bytesOf(plain), kCipherType3DES, key);
    return c ? fnd::Value(std::move(*c)) : fnd::Value();
}

// False (with the reason) when the store cannot be written.
inline bool writeStore(const std::string& path, std::int64_t version, const std::string& master,
                       const std::vector<Account>& accounts, std::string* error = nullptr) {
    auto model = keeperModelOfVersion(version);
    auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
    store::Error e;
    if (!model || !coordinator->addPersistentStore(store::kSQLiteStoreType, "", path, {}, &e)) {
        if (error) *error = model ? e.message : "no model for that version";
        return false;
    }
    store::Context c(coordinator);
    const bool plain = version < 111;
    auto settings = c.insertNewObject(kAppInfosEntity);
    settings->setValue(60.0, "autoLockScreen");
    settings->setValue(10, "maxWrongInputTime");
    settings->setValue("0", "version");
    settings->setValue(true, "openSound");
    settings->setValue(true, "update");
    if (!plain) settings->setValue(true, "hasAddedPredefinedData");
    auto pwd = c.insertNewObject(kAppPasswordEntity);
    pwd->setValue(cipher(safeBoxVerifierConstant(), master), "currentEncryptedData");
    fnd::Array icons = IconData::sharedIconData().getIconData();
    for (std::size_t i = 0; i < icons.size(); ++i) {
        auto category = c.insertNewObject(kCategoryInfosEntity);
        category->setValue(icons[i]["imgName"], "imgName");
        category->setValue(icons[i]["imgID"], "categoryName");
        category->setValue(std::int64_t(i), "categoryId");
    }
    for (const auto& a : accounts) {
        auto o = c.insertNewObject(kUserInfoEntity);
        if (plain) {
            o->setValue(a.title, "title");
            o->setValue(a.account, "account");
            if (a.notes) o->setValue(*a.notes, "userNotes");
        } else {
            o->setValue(a.title, "name");
            o->setValue(cipher(a.account, master), "dataAccount");
            if (a.notes) o->setValue(cipher(*a.notes, master), "dataUserNotes");
        }
        o->setValue(cipher(a.password, master), "password");
        o->setValue(a.iconName, "iconName");
        o->setValue(version == 100 ? fnd::Value() : fnd::Value(a.categoryId), "categoryId");
        o->setValue(fnd::Date{a.timeStamp}, "timeStamp");
        o->setValue("Login", "typeName");
        o->setValue(2, "pwdStrength");
    }
    if (!c.save(&e)) {
        if (error) *error = e.message;
        return false;
    }
    return true;
}

}  // namespace keepergen
