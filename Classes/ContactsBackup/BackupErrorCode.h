#pragma once
// The texts of the backup service's result codes, read once from the bundle's
// BackupErrorCode.plist: a "backup" and a "restore" table from the code in decimal to its text.
#include <cstdint>
#include <string>

#include "Foundation/Value.h"

class BackupErrorCode {
public:
    // Made on first use; the only instance.
    static BackupErrorCode& sharedBackupErrorCode();

    // The text of the code for a restore (true) or a backup (false); "Other errors" when the table
    // has none, or there is no table.
    std::string getErrorDescriptionWithErrorCode(std::int32_t code, bool isRestoreAPI) const;

    BackupErrorCode(const BackupErrorCode&) = delete;
    BackupErrorCode& operator=(const BackupErrorCode&) = delete;

private:
    BackupErrorCode();
    fnd::Value dictErrs_;
};
