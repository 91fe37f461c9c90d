#include "ContactsBackup/ViewController+DSAuthorizedStatus.h"

#include "Device/AddressBook.h"
#include "Device/EventStore.h"
#include "Device/SystemVersion.h"

int getAuthorizedStatus(const ui::ViewController&) {
    // Both permissions came with system version 6; earlier systems granted them to every app.
    if (dev::systemMajorVersion() < 6) return 0;
    int bits = 0;
    if (dev::AddressBook::authorizationStatus() != dev::AuthorizationStatus::Authorized) bits |= dsauth::kAddressBookDenied;
    if (dev::EventStore::authorizationStatus() != dev::CalendarAuthorizationStatus::Authorized)
        bits |= dsauth::kCalendarsDenied;
    return bits;
}
