#pragma once
// The backup data types, from the bundle's TransferTypeConfigration.plist: one row a type, in the
// order the screens list them, each a dictionary with "ID" (the type number the service knows),
// "Title", "Description", "Icon", "DataManagerClass", "BackupDescription", "ReadingDescription"
// and "RestoringDescription" (localisation keys, an image name and a manager class name).
// Loaded once for the process; never changed afterwards, so it may be read from any thread.
#include <map>

#include "Foundation/Value.h"

class DSTransferTypeConfigration {
public:
    static DSTransferTypeConfigration& sharedTransferTypeConfigration();

    // The rows as the file lists them.
    const fnd::Array& configrationArray() const { return array_; }
    // The rows by their "ID"; of two rows with one ID the later one.
    const std::map<std::int64_t, fnd::Value>& configrationDictionary() const { return byId_; }
    // The row of a type, or null.
    const fnd::Value& row(std::int64_t type) const;

    DSTransferTypeConfigration(const DSTransferTypeConfigration&) = delete;
    DSTransferTypeConfigration& operator=(const DSTransferTypeConfigration&) = delete;

private:
    DSTransferTypeConfigration();
    fnd::Array array_;
    std::map<std::int64_t, fnd::Value> byId_;
};
