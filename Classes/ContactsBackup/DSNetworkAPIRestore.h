#pragma once
#include "ContactsBackup/DSNetworkAPI.h"

class DSNetworkAPIRestore : public DSNetworkAPI {
public:
    // Downloads the records asked for ("Type" and "RecordID", -1 the latest of the type) in one
    // restore stream. Code and desc: the stream's; a damaged stream is the client's 801 and
    // restores nothing. Data: the item dictionaries ("Type", "Data" deciphered), only for code 0
    // with items.
    std::optional<DSNetworkResult> downloadDataWithInfo(const fnd::Array& info);
};
