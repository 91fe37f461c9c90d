/*
 * Reads the type list on first use and keeps it twice, in file order and by number.
 */
#include "ContactsBackup/DSTransferTypeConfigration.h"

#include "Foundation/Bundle.h"
#include "Foundation/PropertyList.h"

DSTransferTypeConfigration& DSTransferTypeConfigration::sharedTransferTypeConfigration() {
    // Never deleted, so references returned by row() stay valid until the process ends.
    static DSTransferTypeConfigration* shared = new DSTransferTypeConfigration;
    return *shared;
}

DSTransferTypeConfigration::DSTransferTypeConfigration() {
    const std::string path = fnd::Bundle::main().pathForResource("TransferTypeConfigration", "plist");
    auto list = path.empty() ? std::nullopt : fnd::plist::readFile(path);
    // Without a readable array both containers stay empty, and row() returns null for any type.
    if (!list || !list->isArray()) return;
    array_ = list->asArray();
    for (const fnd::Value& row : array_)
        if (row["ID"].isNumber()) byId_[row["ID"].asInt()] = row;
}

const fnd::Value& DSTransferTypeConfigration::row(std::int64_t type) const {
    auto it = byId_.find(type);
    return it == byId_.end() ? fnd::Value::null() : it->second;
}
