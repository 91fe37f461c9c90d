#pragma once
// One contact phone entry that the caller display relabelled, with what restoring it needs.
#include <string>

#include "Device/AddressBook.h"

class CIPersonInfo {
public:
    dev::RecordID recordid = -1;
    dev::MultiValue multiPhones;  // the contact's phones when the display found it
    int phoneindex = -1;
    std::string phonelabel;  // the label the entry had before
    bool hasPhoneLabel = false;
    // The entry's identifier and the label the display gave it: restoring touches only that entry,
    // and only while it still carries that label, so edits made during the call survive.
    dev::MultiValueIdentifier phoneIdentifier = dev::kMultiValueInvalidIdentifier;
    std::string appliedLabel;

    bool isValidPerson() const { return recordid != -1 && phoneindex != -1 && hasPhoneLabel && multiPhones.count() > 0; }
};
