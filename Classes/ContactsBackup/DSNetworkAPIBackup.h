#pragma once
#include "ContactsBackup/DSNetworkAPI.h"

class DSNetworkAPIBackup : public DSNetworkAPI {
public:
    // Uploads the items ("Type", "Data", "Comments") in one body: u16 count, then per item u16
    // type, u32 length and the data enciphered with the payload key (little-endian). Code: the
    // reply's retcode; a reply without one is the client's 800, a failure. Data: the records the
    // service made. On code 0 the date is stored under KeyLastBackupDate.
    std::optional<DSNetworkResult> backupData(const fnd::Array& items);
};
