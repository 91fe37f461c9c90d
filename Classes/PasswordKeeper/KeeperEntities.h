#pragma once
// The keeper store's entities and their attribute tables for each model version (100, 110, 111
// and the current 112), the version identifiers, and the account entity's migration policy.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AppShell/CoreDataProvider.h"
#include "Store/EntityMigrationPolicy.h"

inline constexpr const char* kUserInfoEntity = "UserInfo";
inline constexpr const char* kAppInfosEntity = "AppInfos";
inline constexpr const char* kAppPasswordEntity = "AppPassword";
inline constexpr const char* kCategoryInfosEntity = "CategoryInfos";
inline constexpr const char* kUserInfoMigrationPolicy = "UserInfoToUserInfoMigrationPolicy";
// The name the keeper's model versions are registered under with store::ModelBundle.
inline constexpr const char* kKeeperModelName = "Vovaro";

// The four model versions by number, and the current one.
inline constexpr std::int64_t kKeeperModelVersions[] = {100, 110, 111, 112};
inline constexpr std::int64_t kKeeperCurrentVersion = 112;

// The entity classes of the keeper's models.
class CustomManagedObject : public CoreDataEntityClass {};

// One account. Versions 100 and 110 keep the account name and notes in plain text (`account`,
// `userNotes`) and the title as `title`; later versions encipher both and call the title `name`.
class UserInfo : public CustomManagedObject {
public:
    fnd::Array getPropertiesTypesAndDefaultValuesWithVersion(std::int64_t version) const override;
    // Names only: the policy fills the values.
    std::vector<store::PropertyMapping> getPropertiesMapWithVersion(std::int64_t version) const override;
};

// The settings row. Version 111 lacks `lockKeyboardTime`; version 100 has only the first eight.
class AppInfos : public CustomManagedObject {
public:
    fnd::Array getPropertiesTypesAndDefaultValuesWithVersion(std::int64_t version) const override;
};

// The master-password row, the same in every version.
class AppPassword : public CustomManagedObject {
public:
    fnd::Array getPropertiesTypesAndDefaultValuesWithVersion(std::int64_t version) const override;
};

class CategoryInfos : public CustomManagedObject {
public:
    fnd::Array getPropertiesTypesAndDefaultValuesWithVersion(std::int64_t version) const override;
};

// Registers the four classes by entity name and the model versions they make (once per process).
void registerKeeperEntityClasses();

// {"1.0.0"}, {"1.1.0"}, {"1.1.1"}, {"1.1.2"}: the identifiers of a version number.
fnd::Array keeperVersionIdentifiers(std::int64_t version);
// The four entity names as a store's metadata names them (values unused).
fnd::Dictionary keeperEntityNames();
// The model a store of that version number is written with (the entity classes registered).
store::ModelPtr keeperModelOfVersion(std::int64_t version);

// The category an account's icon stands for: 0 to 4 for the five known icons, 5 for any other.
std::int64_t categoryIdForIconName(std::string_view iconName);

// Moves an account into the current model: the title becomes `name`, a plain account name and
// notes are enciphered under the key it was made with, and the category follows the icon. A text
// it cannot encipher fails the migration rather than drop it.
class UserInfoToUserInfoMigrationPolicy : public store::EntityMigrationPolicy {
public:
    explicit UserInfoToUserInfoMigrationPolicy(std::shared_ptr<const std::string> key) : key_(std::move(key)) {}
    bool createDestinationInstances(const store::ObjectPtr& source, const store::EntityMapping& mapping,
                                    store::MigrationManager& manager, store::Error* error) override;

private:
    std::shared_ptr<const std::string> key_;
};
