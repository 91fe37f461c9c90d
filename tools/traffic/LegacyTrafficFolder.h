#pragma once
// The earlier traffic monitor's folder, Library/NetworkTraffic, as that monitor left it: its store
// NetworkTraffic.sqlite with the settings row (plan, used amount, billing day, background
// monitoring) and its day usage file DataUsageDetail.plist. Used by the generator tool, the tests
// and the benchmarks; header-only so every test program can use it.
#include <cstdint>
#include <string>

#include "Foundation/Calendar.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/TimeZone.h"
#include "Foundation/Value.h"
#include "NetworkTraffic/CoreData/CoreDataManager.h"
#include "Store/Context.h"
#include "Store/PersistentStoreCoordinator.h"

struct LegacyTrafficFolderOptions {
    std::string library;            // the Library folder that gets NetworkTraffic/
    int settingsRows = 1;           // Global rows written; the migration takes the last
    int billingDay = 1;             // yueJieRi
    std::int64_t planMB = 0;        // baoYueLiuLiang
    bool planSet = true;            // isSetBaoYueLiuLiang
    double usedMB = 0;              // yiYongLiuLiang
    bool backgroundMonitor = false;  // shouldBgMonitor
    // The day usage file: `days` days ending with the day of `lastDay` (in `zone`), each with
    // `recordsPerDay` records of `bytesPerRecord`; no file when `days` is negative.
    int days = 0;
    int recordsPerDay = 1;
    double bytesPerRecord = 1048576;
    fnd::Date lastDay;
    fnd::TimeZone zone = fnd::TimeZone::systemTimeZone();
};

// The day usage file's property list.
inline fnd::Value legacyDayUsageFile(const LegacyTrafficFolderOptions& o) {
    fnd::Calendar calendar(o.zone);
    const fnd::Date last = calendar.startOfDay(o.lastDay);
    fnd::Array days;
    for (int i = o.days - 1; i >= 0; --i) {
        fnd::DateComponents back;
        back.day = -i;
        const fnd::Date day = calendar.dateByAddingComponents(back, last);
        fnd::Array log;
        for (int r = 0; r < o.recordsPerDay; ++r) log.push_back(fnd::Value(fnd::Dictionary{{"usage", fnd::Value(o.bytesPerRecord)}}));
        days.push_back(fnd::Value(fnd::Dictionary{{"date", fnd::Value(day)}, {"daylog", fnd::Value(std::move(log))}}));
    }
    return fnd::Value(std::move(days));
}

// False with a reason when the folder cannot be written.
inline bool writeLegacyTrafficFolder(const LegacyTrafficFolderOptions& o, std::string* error) {
    const std::string folder = fnd::path::join(o.library, "NetworkTraffic");
    if (!fnd::FileManager::createDirectory(folder)) {
        if (error) *error = "cannot make " + folder;
        return false;
    }
    auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(CoreDataManager::managedObjectModel());
    store::Error storeError;
    if (!coordinator->addPersistentStore(store::kSQLiteStoreType, "", fnd::path::join(folder, "NetworkTraffic.sqlite"),
                                         {}, &storeError)) {
        if (error) *error = "cannot open the store: " + storeError.description();
        return false;
    }
    store::Context context(coordinator);
    for (int i = 0; i < o.settingsRows; ++i) {
        auto row = context.insertNewObject(legacy::kGlobal);
        // Earlier rows carry other figures, so a reader that takes the wrong one is caught.
        const bool last = i + 1 == o.settingsRows;
        row->setValue(last ? o.billingDay : 28, "yueJieRi");
        row->setValue(last ? o.planMB : 1, "baoYueLiuLiang");
        row->setValue(o.planSet, "isSetBaoYueLiuLiang");
        row->setValue(last ? o.usedMB : 0.5, "yiYongLiuLiang");
        row->setValue(o.backgroundMonitor, "shouldBgMonitor");
        row->setValue(90, "yuJingZhi");
        row->setValue(false, "isFistBoot");
        row->setValue(true, "showLocalNotification");
    }
    if (!context.save(&storeError)) {
        if (error) *error = "cannot save the store: " + storeError.description();
        return false;
    }
    if (o.days >= 0 && !fnd::plist::writeXmlFile(fnd::path::join(folder, "DataUsageDetail.plist"), legacyDayUsageFile(o))) {
        if (error) *error = "cannot write the day usage file";
        return false;
    }
    return true;
}
