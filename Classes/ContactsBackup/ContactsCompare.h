#pragma once
// A snapshot of the address book and a later comparison with it: which contacts are new since the
// snapshot and which changed. The snapshot, tmp/contacts.save.plist, maps each contact's name key
// to the contacts of that name (record id, phones, last modification); a comparison deletes it.
// A comparison that starts while a snapshot is being written waits for it.
#include <cstdint>
#include <string>

class ContactsCompareResult {
public:
    std::int32_t added = 0;     // contacts the snapshot does not know
    std::int32_t modified = 0;  // contacts changed since the snapshot
};

class ContactsCompareDelegate {
public:
    virtual ~ContactsCompareDelegate() = default;
    virtual void saveComplete() {}
    virtual void compareCompleteWithResult(const ContactsCompareResult& result) { (void)result; }
};

class ContactsCompare {
public:
    // Both block (call them off the main thread) and tell the delegate on the main thread without
    // waiting for it; the delegate must outlive that call.
    static void syncSaveWithDelegate(ContactsCompareDelegate* delegate);
    static void SyncCompareWithDelegate(ContactsCompareDelegate* delegate);
    // These do nothing.
    static void AsyncSaveWithDelegate(ContactsCompareDelegate* delegate);
    static void AsyncCompareWithDelegate(ContactsCompareDelegate* delegate);

    static std::string snapshotPath();
    // True while a snapshot is being written.
    static bool isSaving();
    static void setSaving(bool saving);
};
