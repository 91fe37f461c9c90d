#pragma once
// The earlier traffic monitor's store, Library/NetworkTraffic/NetworkTraffic.sqlite: its model
// (made in code) and the small access class the one-time migration reads it through. The store's
// context is made and owned by the application delegate and handed over here.
#include <memory>
#include <mutex>
#include <string>

namespace store {
class Context;
class ManagedObject;
class ManagedObjectModel;
}  // namespace store

namespace legacy {
inline constexpr const char* kGlobal = "Global";
inline constexpr const char* kSUMLn = "SUMLn";
inline constexpr const char* kWiFiTraffic = "WiFiTraffic";
}  // namespace legacy

class CoreDataManager {
public:
    using Object = std::shared_ptr<store::ManagedObject>;

    static CoreDataManager& sharedCoreDataManager();

    // The model "NetworkTraffic": the entities Global, SUMLn and WiFiTraffic.
    static std::shared_ptr<store::ManagedObjectModel> managedObjectModel();
    // Library/NetworkTraffic/NetworkTraffic.sqlite.
    static std::string storePath();
    // A context over the store at `path` (by default storePath()), opened with automatic
    // migration and an inferred mapping; the folder is made when missing (its parent must exist).
    // Null when the folder cannot be made or the file is not a store this model can read.
    static std::shared_ptr<store::Context> openContext(const std::string& path = storePath());

    void setManageObjectContext(std::shared_ptr<store::Context> context) { setManagedObjectContext(std::move(context)); }
    void setManagedObjectContext(std::shared_ptr<store::Context> context);
    std::shared_ptr<store::Context> managedObjectContext() const;

    // The last Global row of a fetch of them all; null without a context, on a failed fetch or
    // when there is none.
    Object getGlobal();
    // Deletes the object and saves.
    void cleanCoreDataObjects(const Object& object);
    // NO without a context or when saving fails (the changes stay in the context).
    bool saveChangesToCoreData();

private:
    CoreDataManager() = default;
    mutable std::mutex lock_;
    std::shared_ptr<store::Context> context_;
};
