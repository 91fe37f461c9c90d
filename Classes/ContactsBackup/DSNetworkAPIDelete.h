#pragma once
#include <string>
#include <vector>

#include "ContactsBackup/DSNetworkAPI.h"
#include "ContactsBackup/RequestURL.h"

class DSNetworkAPIDelete : public DSNetworkAPI {
public:
    // Deletes one record; nothing also when the reply has no retcode.
    std::optional<DSNetworkResult> deleteType(int type, const std::string& recordID);
    // Deletes records in one second-generation request (whatever the account); code and network
    // usage only.
    std::optional<DSNetworkResult> deleteTypes(const std::vector<int>& types, const std::vector<std::string>& recordIDs);

private:
    std::optional<DSNetworkResult> deleted(const RequestURL& url, bool withDesc);
};
