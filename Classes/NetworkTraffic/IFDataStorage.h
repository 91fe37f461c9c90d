#pragma once
// The traffic store: the entity model, made in code, over one SQLite file, Library/IFData.sqlite.
// The model and the coordinator are shared by every worker; each worker holds a context of its own.
#include <memory>
#include <string>

namespace store {
class Context;
class ManagedObjectModel;
class PersistentStoreCoordinator;
}  // namespace store

// Entity, attribute and key names of the traffic store.
namespace ifdata {
inline constexpr const char* kHistoryPrimary = "HISTORY_PRIMARY";
inline constexpr const char* kBoot = "BOOT";
inline constexpr const char* kSumDaily = "SUM_DAILY";
inline constexpr const char* kSumHourly = "SUM_HOURLY";
inline constexpr const char* kSumSpecial = "SUM_SPECIAL";
inline constexpr const char* kJustifyDailyWWAN = "JUSTIFY_SUM_DAILY_WWAN";
inline constexpr const char* kJustifyDailyWiFi = "JUSTIFY_SUM_DAILY_WIFI";
inline constexpr const char* kJustifyMonthlyWWAN = "JUSTIFY_SUM_MONTHLY_WWAN";
inline constexpr const char* kJustifyMonthlyWiFi = "JUSTIFY_SUM_MONTHLY_WIFI";
// The Wi-Fi bytes since the current boot. Every other key of SUM_SPECIAL but the two below is an
// interface name (at most 15 characters on Linux, so never one of these keys) whose last counter
// reading the row keeps.
inline constexpr const char* kWifiTrafficSinceBoot = "SUM_WIFI_TRAFFIC_SINCE_BOOT";
// The last sample of each kind whose counters of that kind were not both 0: its counters of that
// kind and its date. The first sample of a boot asks them whether the history holds such a sample,
// instead of looking back through it.
inline constexpr const char* kLastWWANSample = "SUM_LAST_WWAN_SAMPLE";
inline constexpr const char* kLastWiFiSample = "SUM_LAST_WIFI_SAMPLE";
}  // namespace ifdata

class IFDataStorage {
public:
    IFDataStorage() = default;

    // Made on first use and kept (until the sandbox changes).
    static std::shared_ptr<store::ManagedObjectModel> managedObjectModel();
    // Made on first use and kept. A store file that cannot be opened is moved aside to the next
    // numbered name ("IFData1.sqlite", ...) and a new one is started; should that fail too, the
    // coordinator has no store, fetches find nothing and saves fail. A file that cannot be moved
    // aside stays: opened read-only when it can be read (fetches find its rows, saves fail), with
    // no store otherwise; either way standard error says why traffic is not recorded.
    static std::shared_ptr<store::PersistentStoreCoordinator> persistentStoreCoordinator();
    // A new context over the coordinator; every call makes another one.
    static std::shared_ptr<store::Context> newManagedObjectContext();
    static std::string storePath();

    const std::shared_ptr<store::Context>& managedObjectContext() const { return context_; }
    // A fresh context, which reads what other workers have saved since.
    void updateManagedObjectContext();

private:
    std::shared_ptr<store::Context> context_;
};
