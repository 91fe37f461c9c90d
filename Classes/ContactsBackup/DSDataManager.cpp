/*
 * Finds manager classes by name and runs their reads and restores one at a time per class. A
 * registry filled on first use pairs each name with a factory, a count function and a lock. data()
 * and restoreData() pick the lock by the object's dynamic type and hold it while the subclass does
 * the work.
 */
#include "ContactsBackup/DSDataManager.h"

#include <functional>
#include <map>
#include <mutex>
#include <typeinfo>

#include "ContactsBackup/DSCalenderDataManager.h"
#include "ContactsBackup/DSContactDataManager.h"

namespace {

// The manager classes the type list may name: a new type adds its row there and its class here.
struct ManagerClass {
    std::function<std::shared_ptr<DSDataManager>()> make;
    std::function<std::int32_t()> dataItemNum;
    const std::type_info* type = nullptr;
    std::mutex lock;  // held while a manager of the class reads or restores
};

template <class T>
void add(std::map<std::string, ManagerClass, std::less<>>& classes, const char* name) {
    // Builds the entry inside the map, because its mutex can be neither copied nor moved.
    ManagerClass& c = classes[name];
    c.make = [] { return std::make_shared<T>(); };
    c.dataItemNum = [] { return T::dataItemNum(); };
    c.type = &typeid(T);
}

std::map<std::string, ManagerClass, std::less<>>& registry() {
    // Never freed, so the locks stay valid for threads still working while the process exits.
    static auto* classes = [] {
        auto* m = new std::map<std::string, ManagerClass, std::less<>>;
        add<DSContactDataManager>(*m, "DSContactDataManager");
        add<DSCalenderDataManager>(*m, "DSCalenderDataManager");
        return m;
    }();
    return *classes;
}

std::mutex& classLock(const DSDataManager& manager) {
    for (auto& [name, c] : registry())
        if (*c.type == typeid(manager)) return c.lock;
    // Classes without a registry row share this one lock.
    static std::mutex other;
    return other;
}

}  // namespace

std::shared_ptr<DSDataManager> DSDataManager::managerWithClassName(std::string_view className) {
    auto it = registry().find(className);
    return it == registry().end() ? nullptr : it->second.make();
}

std::optional<std::int32_t> DSDataManager::dataItemNumForClassName(std::string_view className) {
    auto it = registry().find(className);
    if (it == registry().end()) return std::nullopt;
    return it->second.dataItemNum();
}

std::optional<fnd::Data> DSDataManager::data() {
    // The mutex is not recursive: an extractData() that called data() on a manager of its own
    // class would deadlock.
    std::lock_guard g(classLock(*this));
    return extractData();
}

std::optional<DSDataManagerResult> DSDataManager::restoreData(const fnd::Data& payload) {
    std::lock_guard g(classLock(*this));
    return processData(payload);
}
