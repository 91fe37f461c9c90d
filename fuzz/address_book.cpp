// The device's contacts file of earlier versions: moved into the store as a handle first sees it,
// then a phone number added to the first person and a new person added and saved, as the call
// screens do. Nothing new may take an identifier that is already in use.
#include <algorithm>

#include "Device/AddressBook.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(address_book) {
    fnd::Sandbox::setRoot(fnd::Sandbox::root());  // closes the store: the book is read again
    for (const char* suffix : {"", "-wal", "-shm"}) fnd::FileManager::removeItem(dev::AddressBook::storePath() + suffix);
    const std::string path = dev::AddressBook::legacyStorePath();
    fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(path));
    fnd::FileManager::writeFile(path, data, size, false);
    dev::AddressBook::setAuthorizationStatus(dev::AuthorizationStatus::Authorized);
    auto book = dev::AddressBook::create();
    if (!book) __builtin_trap();
    const std::vector<dev::Person> people = book->allPeople();
    if (!people.empty()) {
        dev::Person first = people.front();
        const dev::MultiValueIdentifier phone = first.phones.addValue("13800138000", dev::kPersonPhoneMobileLabel);
        if (phone != dev::kMultiValueInvalidIdentifier)
            for (std::size_t i = 0; i + 1 < first.phones.count(); ++i)
                if (first.phones.identifierAtIndex(i) == phone) __builtin_trap();
        book->updatePerson(first);
    }
    dev::Person someone;
    someone.firstName = "Fuzz";
    const dev::RecordID id = book->addPerson(someone);
    if (id != dev::kRecordInvalidID &&
        std::any_of(people.begin(), people.end(), [id](const dev::Person& p) { return p.recordId == id; }))
        __builtin_trap();
    book->save();
    return 0;
}
