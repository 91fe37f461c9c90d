#pragma once
// The address book as a backup type: vCard 2.1 text of every contact, gzip-compressed; restored
// with the address-book restore (matching, merging, adding).
#include "ContactsBackup/ABRecovery.h"
#include "ContactsBackup/DSDataManager.h"
#include "ContactsBackup/VCardFormatter.h"

class DSContactDataManager : public DSDataManager, private VCardFormatterDelegate, private ABRecoveryDelegate {
public:
    // The contacts in the address book.
    static std::int32_t dataItemNum();

protected:
    // Nothing for an empty address book or a file that cannot be written or compressed.
    std::optional<fnd::Data> extractData() override;
    // "联系人：新增N" with the contacts added; code 2 when the payload cannot be read or some cards
    // could not be saved.
    std::optional<DSDataManagerResult> processData(const fnd::Data& payload) override;

private:
    void exportToPerson(VCardFormatter&, std::int32_t index, std::int32_t count) override;
    void parse(ABRecovery&, std::int32_t index, std::int32_t total) override;
};
