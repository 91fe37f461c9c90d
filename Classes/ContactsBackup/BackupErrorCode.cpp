/*
 * Finds a result code's text in two steps, first the operation's table and then the code in
 * decimal, and falls back to a localised text when the lookup ends in anything but a string.
 */
#include "ContactsBackup/BackupErrorCode.h"

#include "ContactsBackup/BackupOlderKit.h"
#include "Foundation/Bundle.h"
#include "Foundation/PropertyList.h"

BackupErrorCode& BackupErrorCode::sharedBackupErrorCode() {
    static BackupErrorCode shared;
    return shared;
}

BackupErrorCode::BackupErrorCode() {
    const std::string path = fnd::Bundle::main().pathForResource("BackupErrorCode", "plist");
    if (auto table = path.empty() ? std::nullopt : fnd::plist::readFile(path); table && table->isDictionary())
        dictErrs_ = *table;
}

std::string BackupErrorCode::getErrorDescriptionWithErrorCode(std::int32_t code, bool isRestoreAPI) const {
    // Keys are strings, so code 12 of a restore is looked up as "restore", then "12".
    const fnd::Value& text = dictErrs_[isRestoreAPI ? "restore" : "backup"][std::to_string(code)];
    return text.isString() ? text.asString() : olderText("Other errors");
}
