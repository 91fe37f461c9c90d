// The earlier traffic monitor's store file, opened (and migrated) as the first launch does, then its
// settings row read and taken over the way the import reads it.
#include "AppShell/LocalNotificationSchedule.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Value.h"
#include "NetworkTraffic/CoreData/CoreDataManager.h"
#include "Store/ManagedObject.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(legacy_store) {
    // A folder of its own each time: opening may leave a journal or a migrated copy beside the file.
    const std::string folder = fnd::path::join(fnd::Sandbox::tmp(), "legacy-store");
    fnd::FileManager::removeItem(folder);
    fnd::FileManager::createDirectory(folder);
    const std::string path = fnd::path::join(folder, "NetworkTraffic.sqlite");
    fnd::FileManager::writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size), false);

    CoreDataManager& manager = CoreDataManager::sharedCoreDataManager();
    manager.setManagedObjectContext(CoreDataManager::openContext(path));
    if (const auto global = manager.getGlobal()) {
        const int billingDay = int(global->valueForKey("yueJieRi").asInt());
        LocalNotificationSchedule::refreshLocalnotificationAtYueJieRi(billingDay, true);
        fnd::Value(double(global->valueForKey("baoYueLiuLiang").asInt()) * 1024 * 1024).asInt();
        fnd::Value(global->valueForKey("yiYongLiuLiang").asDouble() * 1024 * 1024).asInt();
        global->valueForKey("shouldBgMonitor").truth();
        global->valueForKey("isSetBaoYueLiuLiang").truth();
        manager.cleanCoreDataObjects(global);
    }
    manager.setManagedObjectContext(nullptr);
    return 0;
}
