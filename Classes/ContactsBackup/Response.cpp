/*
 * Gives the localised text for each of the client's own result codes; any other code yields an
 * empty string, which callers must expect.
 */
#include "ContactsBackup/Response.h"

#include "Foundation/Bundle.h"

std::string backupcode::description(std::int32_t code) {
    switch (code) {
    case kNoRetcode: return fnd::localizedString("backup reply unreadable");
    case kDamagedStream: return fnd::localizedString("backup data damaged");
    case kNotEnciphered: return fnd::localizedString("backup data cannot be enciphered");
    case kRefused: return fnd::localizedString("backup request refused");
    default: return {};
    }
}
