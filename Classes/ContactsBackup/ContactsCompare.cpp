/*
 * Writes the address book to a property list and later counts how the current book differs from
 * it. Saving groups people under a name key; comparing looks up the same key, picks one saved
 * entry for the person and compares dates. A process-wide flag makes a comparison wait for a write
 * in progress. Each snapshot serves one comparison, as the file is removed afterwards, and people
 * deleted since the save are not counted.
 */
#include "ContactsBackup/ContactsCompare.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "ContactsBackup/VCardFormatter.h"
#include "Device/AddressBook.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"

namespace {
std::atomic<bool> gContactsSnapshotSaving{false};
constexpr auto kContactsSnapshotPoll = std::chrono::milliseconds(100);

std::vector<std::string> normalisedPhones(const dev::MultiValue& phones) {
    std::vector<std::string> out;
    for (const auto& entry : phones.entries()) out.push_back(VCardFormatter::PhoneNumberFormat(entry.value));
    return out;
}
}  // namespace

std::string ContactsCompare::snapshotPath() { return fnd::Sandbox::tmp() + "/contacts.save.plist"; }
bool ContactsCompare::isSaving() { return gContactsSnapshotSaving.load(); }
void ContactsCompare::setSaving(bool saving) { gContactsSnapshotSaving.store(saving); }

void ContactsCompare::syncSaveWithDelegate(ContactsCompareDelegate* delegate) {
    if (auto book = dev::AddressBook::create()) {
        const std::vector<dev::Person> people = book->allPeople();
        // An empty book writes nothing, so an earlier snapshot file stays as it is; saveComplete
        // is reported all the same.
        if (!people.empty()) {
            fnd::Value snapshot{fnd::Dictionary{}};
            for (const dev::Person& person : people) {
                fnd::Array phones;
                for (const auto& entry : person.phones.entries()) phones.push_back(fnd::Value(entry.value));
                fnd::Value entry{fnd::Dictionary{}};
                entry.set("recordId", fnd::Value(std::int64_t(person.recordId)));
                entry.set("phones", fnd::Value(std::move(phones)));
                entry.set("lastModify", fnd::Value(person.modificationDate.value_or(fnd::Date{})));
                const std::string key = VCardFormatter::getAddressBookNameKey(person);
                // People with the same name key share one array, so a second contact of that name
                // is appended instead of replacing the first.
                fnd::Value sameName = snapshot[key].isArray() ? snapshot[key] : fnd::Value(fnd::Array{});
                sameName.push(std::move(entry));
                snapshot.set(key, std::move(sameName));
            }
            setSaving(true);
            fnd::plist::writeXmlFile(snapshotPath(), snapshot);
            setSaving(false);
        }
    }
    if (delegate) fnd::DispatchQueue::main()->async([delegate] { delegate->saveComplete(); });
}

void ContactsCompare::SyncCompareWithDelegate(ContactsCompareDelegate* delegate) {
    while (isSaving()) std::this_thread::sleep_for(kContactsSnapshotPoll);
    // A missing or unreadable file gives an empty dictionary, and then everyone in the book counts
    // as added.
    const fnd::Value snapshot = fnd::plist::readFile(snapshotPath()).value_or(fnd::Value(fnd::Dictionary{}));

    ContactsCompareResult result;
    auto book = dev::AddressBook::create();
    for (const dev::Person& person : book ? book->allPeople() : std::vector<dev::Person>{}) {
        const fnd::Value& sameName = snapshot[VCardFormatter::getAddressBookNameKey(person)];
        const std::vector<std::string> phones = normalisedPhones(person.phones);
        const fnd::Value* deciding = nullptr;
        if (sameName.isArray()) {
            // A record id match wins over a phone match, even one earlier in the array; the phone
            // pass below only runs while deciding is still null.
            for (std::size_t i = 0; i < sameName.size() && !deciding; ++i)
                if (sameName[i]["recordId"].asInt(-1) == person.recordId) deciding = &sameName[i];
            for (std::size_t i = 0; i < sameName.size() && !deciding; ++i) {
                const fnd::Value& kept = sameName[i]["phones"];
                for (std::size_t k = 0; k < kept.size() && !deciding; ++k) {
                    // The snapshot holds the numbers as they were entered, so they are normalised
                    // here to compare like with like.
                    const std::string phone = VCardFormatter::PhoneNumberFormat(kept[k].asString(""));
                    for (const std::string& p : phones)
                        if (p == phone) deciding = &sameName[i];
                }
            }
        }
        if (!deciding) {
            ++result.added;
        } else if (const fnd::Value& kept = (*deciding)["lastModify"];
                   kept.isDate() && person.modificationDate && kept.asDate() < *person.modificationDate) {
            ++result.modified;
        }
    }
    // The result is captured by value because this function may have returned before the main
    // queue runs the block.
    if (delegate) fnd::DispatchQueue::main()->async([delegate, result] { delegate->compareCompleteWithResult(result); });
    fnd::FileManager::removeItem(snapshotPath());
}

void ContactsCompare::AsyncSaveWithDelegate(ContactsCompareDelegate*) {}
void ContactsCompare::AsyncCompareWithDelegate(ContactsCompareDelegate*) {}
