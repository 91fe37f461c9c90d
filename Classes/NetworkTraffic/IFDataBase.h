#pragma once
// The base of the traffic store workers: a storage with its own context, the settings they read
// and the delegate they notify (neither owned), and how a row's usage is read.
#include <cstdint>
#include <memory>

#include "Foundation/Value.h"

#include "NetworkTraffic/IFDataStorage.h"

class IFDataCalcDelegate;
class IFDataSettingsInterface;
namespace store {
class Context;
class ManagedObject;
}  // namespace store

class IFDataBase {
public:
    using Row = std::shared_ptr<store::ManagedObject>;

    IFDataBase() = default;
    virtual ~IFDataBase() = default;
    IFDataBase(const IFDataBase&) = delete;
    IFDataBase& operator=(const IFDataBase&) = delete;

    IFDataStorage& dataStorage() { return dataStorage_; }
    const std::shared_ptr<store::Context>& managedObjectContext() const { return dataStorage_.managedObjectContext(); }
    IFDataSettingsInterface* settings() const { return settings_; }
    void setSettings(IFDataSettingsInterface* settings) { settings_ = settings; }
    IFDataCalcDelegate* delegate() const { return delegate_; }
    void setDelegate(IFDataCalcDelegate* delegate) { delegate_ = delegate; }

    // Mobile-data and Wi-Fi bytes of a row: in + out, and for a sum its calibration's delta too;
    // 0 for no row.
    static std::int64_t wwanTraffic(const Row& row);
    static std::int64_t wifiTraffic(const Row& row);

    // Row reading shared by the workers: a sum (SUM or a child) or not; a date; a number (0 when absent).
    static bool isSum(const Row& row);
    static fnd::Date dateOf(const Row& row);
    static std::int64_t intOf(const Row& row, const char* key);

protected:
    IFDataStorage dataStorage_;
    IFDataSettingsInterface* settings_ = nullptr;
    IFDataCalcDelegate* delegate_ = nullptr;
};
