#pragma once
// The caller display: for the length of a call the phone's own call screen shows the caller's
// place (and, for an unknown incoming number, its nuisance label) through the address book,
// either by a temporary contact or by relabelling the contacts that carry the number; everything
// is put back afterwards. What must be put back is also written to a small file before the book
// is changed, so that a display cut short (the app killed during a call) is undone at the next
// start.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CallIntercepter/CIPersonInfo.h"

class CICallInfo {
public:
    static CICallInfo& shareInstance();
    // Restores the address book when a display exists and forgets the display.
    static void checkRestoreandRelease();
    // Undoes a display that an earlier run left in the address book.
    static void recoverInterruptedDisplay();
    static std::string restoreFilePath();  // Library/CallIntercepter/CallInfoRestore.plist

    void SetCallInfoByTelnum(const std::string& number, bool isOutCall);
    void checkRestoreAddressBook();
    // 1 none found, 0 found (records added), 2 more than three contacts carry the number.
    int foundPersonRecordInAddressbookBytel(const std::string& number, dev::AddressBook& book);
    void checkIsNewAddLabel(const std::string& label, dev::AddressBook& book);
    void addPhone(dev::Person& person, const std::string& phone, const std::string& label);
    void presentnotificationcallinfo(const std::string& text);
    void resetdata();

    dev::RecordID curAddPersonId = -1;
    std::optional<std::string> newaddlabel;
    std::vector<CIPersonInfo> curSetPersons;
    std::optional<std::uint64_t> callinfonotify;

private:
    CICallInfo() = default;
    bool hasSomethingToRestore() const { return curAddPersonId != -1 || !curSetPersons.empty() || newaddlabel; }
    void writeRestoreFile();
    // False when the file does not read as a display; `error` then as FileManager::readFile gives it.
    bool loadRestoreFile(int* error = nullptr);
    // The temporary contact as it was added, to tell whether the user has since taken it over.
    std::optional<dev::Person> addedPerson_;
    // The restore file is this display's: written by it, or read into it.
    bool holdsFile_ = false;
};
