#pragma once
// A backup data type's manager: it turns the device's data of the type into one gzip-compressed
// payload for upload, and a downloaded (deciphered) payload back into device data. The screens
// make a manager by the class name the type list gives ("DataManagerClass"), from the registry
// here, use it for one read or one restore and let it go. Two managers of one class never read or
// restore at the same time (a lock per class).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Value.h"

class DSDataManager;

// Progress on the thread that reads or restores; both optional.
class DSDataManagerDelegate {
public:
    virtual ~DSDataManagerDelegate() = default;
    virtual void dataManagerDidExtractedNum(DSDataManager&, std::int32_t /*done*/, std::int32_t /*total*/) {}
    virtual void dataManagerDidProcessedNum(DSDataManager&, std::int32_t /*done*/, std::int32_t /*total*/) {}
};

struct DSDataManagerResult {
    fnd::Value data;         // the managers leave it empty
    std::int32_t code = 0;   // 0 success, 2 the restore failed (unreadable payload, items not saved)
    std::string description; // the line the restore screen shows for the type
};

class DSDataManager {
public:
    virtual ~DSDataManager() = default;

    // A manager of the named class; null when no manager class has that name.
    static std::shared_ptr<DSDataManager> managerWithClassName(std::string_view className);
    // The named class's item count on the device (dataItemNum); nothing when there is no such class.
    static std::optional<std::int32_t> dataItemNumForClassName(std::string_view className);
    // The base class counts nothing.
    static std::int32_t dataItemNum() { return -1; }

    // The payload for upload (gzip-compressed), or nothing; under the class lock.
    std::optional<fnd::Data> data();
    // Restores a downloaded payload; nothing from a manager that cannot; under the class lock.
    std::optional<DSDataManagerResult> restoreData(const fnd::Data& payload);

    int typeID() const { return typeID_; }
    void setTypeID(int type) { typeID_ = type; }
    const std::string& des() const { return des_; }
    void setDes(std::string des) { des_ = std::move(des); }
    DSDataManagerDelegate* delegate() const { return delegate_; }
    void setDelegate(DSDataManagerDelegate* delegate) { delegate_ = delegate; }

protected:
    virtual std::optional<fnd::Data> extractData() { return std::nullopt; }
    virtual std::optional<DSDataManagerResult> processData(const fnd::Data&) { return std::nullopt; }

private:
    int typeID_ = 0;
    std::string des_;
    DSDataManagerDelegate* delegate_ = nullptr;
};
