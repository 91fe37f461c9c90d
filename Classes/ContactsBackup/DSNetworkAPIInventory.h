#pragma once
#include "ContactsBackup/DSNetworkAPI.h"

class DSNetworkAPIInventory : public DSNetworkAPI {
public:
    // The service's records of a type (at most 10). Code: the reply's retcode, or 800 without
    // one. Data: the listing, only for code 0 with an "rcdnum" element.
    std::optional<DSNetworkResult> inventoryForType(int type);
};
