/*
 * Describes the store's entities as tables of attribute names, types and defaults, one set per
 * model version, and carries old account rows into the current layout. registerKeeperEntityClasses
 * hands the entity classes to CoreDataProvider and a builder to store::ModelBundle; the builder
 * calls keeperModelOfVersion for each known version, which assembles a model from those tables.
 * The migration policy works row by row on whichever attribute names the source object has, so it
 * never asks for the source's version number.
 */
#include "PasswordKeeper/KeeperEntities.h"

#include <mutex>

#include "Foundation/Value.h"
#include "PasswordKeeper/Data+Encryption.h"
#include "Store/MigrationManager.h"
#include "Store/ModelBundle.h"

namespace {

constexpr int kInt16 = 100, kInt32 = 200, kInt64 = 300, kFloat = 600, kString = 700, kBool = 800, kDate = 900, kBinary = 1000;

struct Column {
    const char* name;
    int type;
};

// Packs the columns into three elements by position: names, types, defaults. Names and types are
// parallel, so index i in both describes the same attribute; getPropertiesMapWithVersion relies on
// the names being element 0.
fnd::Array table(const std::vector<Column>& columns, fnd::Dictionary defaults = {}) {
    fnd::Array names, types;
    for (const auto& c : columns) {
        names.push_back(c.name);
        types.push_back(c.type);
    }
    fnd::Array t;
    t.reserve(3);
    t.emplace_back(std::move(names));
    t.emplace_back(std::move(types));
    t.emplace_back(std::move(defaults));
    return t;
}

// Version 0 is read as 100, so both numbers yield the same tables.
bool isFirstVersion(std::int64_t v) { return v == 0 || v == 100; }

// Enciphers a text value under the key; data passes as it is, null stays null.
bool encipherText(const fnd::Value& in, const std::string* key, fnd::Value& out) {
    // Data passes through because later versions store these fields enciphered already;
    // enciphering it again would leave a value that one decipher no longer opens. This branch
    // needs no key, so a row without plain text migrates even when the key is null.
    if (!in.isString()) {
        out = in;
        return true;
    }
    if (!key) return false;
    auto cipher = encryptWithAlgorithmType(bytesOf(in.asString()), kCipherType3DES, *key);
    if (!cipher) return false;
    out = fnd::Value(std::move(*cipher));
    return true;
}

// The choice rests on whether the object has the older attribute, not on its value: a null under
// the older name is returned as null and the current name is not tried.
const fnd::Value& firstPresent(const store::ManagedObject& o, const char* older, const char* current) {
    return o.hasAttribute(older) ? o.valueForKey(older) : o.valueForKey(current);
}

}  // namespace

fnd::Array UserInfo::getPropertiesTypesAndDefaultValuesWithVersion(std::int64_t v) const {
    if (isFirstVersion(v))
        return table({{"account", kString}, {"iconName", kString}, {"password", kBinary}, {"pwdStrength", kInt16},
                      {"timeStamp", kDate}, {"title", kString}, {"typeName", kString}});
    if (v == 110)
        return table({{"account", kString}, {"iconName", kString}, {"password", kBinary}, {"pwdStrength", kInt16},
                      {"timeStamp", kDate}, {"title", kString}, {"typeName", kString}, {"userNotes", kString},
                      {"categoryId", kInt64}});
    // Versions 111 and 112 share this layout, as does any number not matched above. The account
    // name and notes change type as well as name, from string to binary, which is why they need
    // the policy and not a plain copy.
    return table({{"dataAccount", kBinary}, {"iconName", kString}, {"password", kBinary}, {"pwdStrength", kInt16},
                  {"timeStamp", kDate}, {"name", kString}, {"typeName", kString}, {"dataUserNotes", kBinary},
                  {"categoryId", kInt64}});
}

std::vector<store::PropertyMapping> UserInfo::getPropertiesMapWithVersion(std::int64_t version) const {
    std::vector<store::PropertyMapping> mappings;
    fnd::Array t = getPropertiesTypesAndDefaultValuesWithVersion(version);
    // Each attribute name is paired with an empty second member, since the values come from
    // createDestinationInstances.
    for (const auto& name : t[0].asArray()) mappings.push_back({name.asString(""), ""});
    return mappings;
}

fnd::Array AppInfos::getPropertiesTypesAndDefaultValuesWithVersion(std::int64_t v) const {
    // The order matters: older versions are cut from the front of this list by count, so a column
    // inserted in the middle would change what they contain. New columns belong at the end, with
    // the counts below checked.
    const std::vector<Column> all = {
        {"autoLockScreen", kFloat},      {"maxWrongInputTime", kInt32}, {"version", kString},
        {"wrongInputTime", kInt32},      {"pressListButton", kBool},    {"openSound", kBool},
        {"pressDetailButton", kBool},    {"update", kBool},             {"addedUserInfoCount", kInt16},
        {"timeOfLastPrompt", kDate},     {"periodicPrompt", kBool},     {"hasAddedPredefinedData", kBool},
        {"lockKeyboardTime", kDate}};
    // The first eight run from autoLockScreen to update, and this version carries no defaults.
    if (isFirstVersion(v)) return table(std::vector<Column>(all.begin(), all.begin() + 8));
    fnd::Dictionary defaults{{"addedUserInfoCount", fnd::Value(0)}, {"periodicPrompt", fnd::Value(true)},
                             {"hasAddedPredefinedData", fnd::Value(false)}};
    // 111 takes twelve columns and stops at hasAddedPredefinedData; 110 and 112 take all thirteen,
    // with lockKeyboardTime last.
    return table(std::vector<Column>(all.begin(), all.begin() + (v == 111 ? 12 : 13)), std::move(defaults));
}

fnd::Array AppPassword::getPropertiesTypesAndDefaultValuesWithVersion(std::int64_t) const {
    return table({{"currentEncryptedData", kBinary}, {"modified", kInt16}, {"modifiedStatus", kInt16},
                  {"oldEncryptedData", kBinary}, {"warningtimes", kInt16}});
}

// The version is ignored, so each model version gets the same three columns.
fnd::Array CategoryInfos::getPropertiesTypesAndDefaultValuesWithVersion(std::int64_t) const {
    return table({{"imgName", kString}, {"categoryName", kString}, {"categoryId", kInt64}});
}

void registerKeeperEntityClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        CoreDataProvider::registerEntityClass(kUserInfoEntity, std::make_shared<UserInfo>());
        CoreDataProvider::registerEntityClass(kAppInfosEntity, std::make_shared<AppInfos>());
        CoreDataProvider::registerEntityClass(kAppPasswordEntity, std::make_shared<AppPassword>());
        CoreDataProvider::registerEntityClass(kCategoryInfosEntity, std::make_shared<CategoryInfos>());
        // The builder calls keeperModelOfVersion, which enters registerKeeperEntityClasses again.
        // It must therefore run only after this call_once has finished; run inside it, it would
        // wait on the same flag.
        store::ModelBundle::registerModel(kKeeperModelName, [] {
            std::vector<store::ModelPtr> versions;
            for (std::int64_t v : kKeeperModelVersions) versions.push_back(keeperModelOfVersion(v));
            return versions;
        });
    });
}

fnd::Array keeperVersionIdentifiers(std::int64_t version) {
    std::string digits = std::to_string(version);
    std::string id;
    // Puts a dot before each digit but the first: 112 becomes "1", then "1.1", then "1.1.2". A
    // component can thus be only one digit long.
    for (char c : digits) id += id.empty() ? std::string(1, c) : std::string(".") + c;
    return {fnd::Value(id)};
}

fnd::Dictionary keeperEntityNames() {
    return {{kUserInfoEntity, fnd::Value()}, {kAppInfosEntity, fnd::Value()}, {kAppPasswordEntity, fnd::Value()},
            {kCategoryInfosEntity, fnd::Value()}};
}

store::ModelPtr keeperModelOfVersion(std::int64_t version) {
    registerKeeperEntityClasses();
    CoreDataProvider assembler;
    return assembler.getStoreModelWithVersionHashes(fnd::Value(keeperEntityNames()), fnd::Value(keeperVersionIdentifiers(version)));
}

// The position in the array is the identifier, so "ico_chat.png" gives 3. The comparison is exact,
// including case, and reordering the names would change the identifiers given to migrated
// accounts.
std::int64_t categoryIdForIconName(std::string_view iconName) {
    static constexpr const char* icons[] = {"ico_web.png", "ico_Email.png", "ico_Category_Game.png", "ico_chat.png",
                                            "ico_money.png"};
    for (std::int64_t i = 0; i < 5; ++i)
        if (iconName == icons[i]) return i;
    return 5;
}

bool UserInfoToUserInfoMigrationPolicy::createDestinationInstances(const store::ObjectPtr& source,
                                                                   const store::EntityMapping& mapping,
                                                                   store::MigrationManager& manager, store::Error* error) {
    store::ObjectPtr dest = manager.destinationContext()->insertNewObject(mapping.destinationEntityName);
    if (!dest) return store::fail(error, store::ErrorCode::Migration, "cannot make an account");
    fnd::Value account, notes;
    // A null account or notes stays null and passes. Only a text with no key, or one the cipher
    // refuses, ends the migration here.
    if (!encipherText(firstPresent(*source, "account", "dataAccount"), key_.get(), account) ||
        !encipherText(firstPresent(*source, "userNotes", "dataUserNotes"), key_.get(), notes))
        return store::fail(error, store::ErrorCode::Migration, "an account cannot be enciphered without its key");
    dest->setValue(account, "dataAccount");
    dest->setValue(notes, "dataUserNotes");
    for (const char* key : {"iconName", "password", "pwdStrength", "timeStamp", "typeName"})
        dest->setValue(source->valueForKey(key), key);
    dest->setValue(firstPresent(*source, "title", "name"), "name");
    const fnd::Value& icon = dest->valueForKey("iconName");
    // The category is worked out from the icon just copied, even where the source has a categoryId
    // of its own. A missing or non-text icon name is looked up as an empty string, which matches
    // no icon and gives 5.
    dest->setValue(fnd::Value(categoryIdForIconName(icon.isString() ? std::string_view(icon.asString()) : "")), "categoryId");
    // Records which destination row came from this source row, under this mapping.
    manager.associateSourceInstance(source, dest, mapping);
    return true;
}
