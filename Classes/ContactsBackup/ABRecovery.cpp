#include "ContactsBackup/ABRecovery.h"

#include <vector>

#include "AppShell/CustomDevice.h"
#include "Foundation/FileManager.h"

namespace {
constexpr std::size_t kEmptyCardLength = 37;
constexpr std::string_view kCardEnd = "END:VCARD";

// The text cut at every "END:VCARD" (the mark itself dropped).
std::vector<std::string_view> pieces(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(kCardEnd, start)) != std::string_view::npos; start = at + kCardEnd.size())
        out.push_back(text.substr(start, at - start));
    out.push_back(text.substr(start));
    return out;
}
}  // namespace

ABRecovery::ABRecovery() {
    if (const auto book = dev::AddressBook::create())
        for (const auto& p : book->allPeople()) index_.emplace(VCardFormatter::getAddressBookNameKey(p), p.recordId);
}

ABRecoveryResult ABRecovery::ABRecoveryFromFile(const std::string& path, ABRecoveryDelegate* delegate) {
    const std::optional<std::string> text = fnd::FileManager::readText(path);
    if (!text) {
        delegate_ = delegate;
        ABRecoveryResult none;
        none.total = -1;
        return none;
    }
    return ABRecoveryFromDataString(*text, delegate);
}

ABRecoveryResult ABRecovery::ABRecoveryFromDataString(std::string_view text, ABRecoveryDelegate* delegate) {
    delegate_ = delegate;
    const int batch = CustomDevice::deviceSaveCount();
    std::shared_ptr<dev::AddressBook> book = dev::AddressBook::create();
    if (delegate_) delegate_->recover(*this, 0);
    ABRecoveryResult r;
    const std::vector<std::string_view> cards = pieces(text);
    r.total = std::int32_t(cards.size()) - (cards.back().size() <= kEmptyCardLength ? 1 : 0);
    // What the cards since the last save changed: lost, and so failed, when that save fails.
    std::int32_t unsavedMerged = 0, unsavedAdded = 0;
    auto save = [&] {
        if (!book || !book->save()) {
            r.merged -= unsavedMerged;
            r.added -= unsavedAdded;
            r.failed += unsavedMerged + unsavedAdded;
        }
        unsavedMerged = unsavedAdded = 0;
    };
    std::int64_t batchNumber = 1;
    for (std::size_t k = 0; k < cards.size(); ++k) {
        if (cards[k].size() > kEmptyCardLength) {
            switch (book ? ABRecoveryFromVcard(cards[k], *book) : kFailed) {
            case kMerged: ++r.merged, ++unsavedMerged; break;
            case kAdded: ++r.added, ++unsavedAdded; break;
            case kUnchanged: ++r.unchanged; break;
            case kMissing: ++r.missing; break;
            default: ++r.failed; break;
            }
            if (delegate_) delegate_->parse(*this, std::int32_t(k), r.total);
        }
        if (std::int64_t(k) >= batch * batchNumber) {
            if (delegate_) delegate_->recover(*this, 1);
            save();
            ++batchNumber;
            book = dev::AddressBook::create();
        }
    }
    if (delegate_) delegate_->recover(*this, 1);
    save();
    book.reset();
    if (delegate_) delegate_->recover(*this, 2);
    return r;
}

ABRecovery::Code ABRecovery::ABRecoveryFromVcard(std::string_view card, dev::AddressBook& book) {
    const dev::RecordID id = ABSearchFromVcard(card, book);
    if (id > 0) {
        std::optional<dev::Person> person = book.personWithRecordId(id);
        if (!person) return kMissing;
        std::optional<dev::Person> merged = ABMergeRecord(std::move(*person), card);
        if (!merged) return kUnchanged;
        return book.updatePerson(*merged) ? kMerged : kFailed;
    }
    return book.addPerson(ABNewRecord(card)) == dev::kRecordInvalidID ? kFailed : kAdded;
}

dev::RecordID ABRecovery::ABSearchFromVcard(std::string_view card, dev::AddressBook& book) {
    const std::string key = formatter_.getAddressBookNameKeyFromVcardString(card);
    auto [from, to] = index_.equal_range(key);
    for (auto it = from; it != to; ++it) {
        const std::optional<dev::Person> person = book.personWithRecordId(it->second);
        if (!person || !formatter_.isSameAddressBookRecoder(card, *person)) continue;
        const dev::RecordID id = it->second;
        index_.erase(it);
        return id;
    }
    return -1;
}

std::optional<dev::Person> ABRecovery::ABMergeRecord(dev::Person person, std::string_view card) {
    if (!formatter_.mergeAddressBook(person, card)) return std::nullopt;
    return person;
}

dev::Person ABRecovery::ABNewRecord(std::string_view card) { return formatter_.formateABRecordFromVcardString(card); }

int ABRecovery::ABRecoveryFromVcardString(std::string_view card) {
    if (const auto book = dev::AddressBook::create()) {
        ABRecoveryFromVcard(card, *book);
        book->save();
    }
    return 0;
}
