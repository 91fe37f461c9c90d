#include "ContactsBackup/ABRecovery.h"

#include <algorithm>
#include <vector>

#include "AppShell/CustomDevice.h"
#include "Foundation/Charset.h"
#include "Foundation/FileManager.h"
#include "Foundation/Text.h"

namespace {
constexpr std::size_t kEmptyCardLength = 37;
constexpr std::string_view kCardEnd = "END:VCARD";
constexpr std::string_view kCardBegin = "BEGIN:VCARD";

bool blank(char c) { return c == ' ' || c == '\t'; }
bool lineEnd(char c) { return c == '\r' || c == '\n'; }

// Where `mark` (any case) stands alone on a line (blanks around it allowed) from `from` on, or
// npos. Only a line's first byte that is not a blank can begin a mark, so the text is walked once.
std::size_t findMarkLine(std::string_view text, std::string_view mark, std::size_t from) {
    std::size_t line = std::min(from, text.size());
    while (line > 0 && !lineEnd(text[line - 1])) --line;
    while (line < text.size()) {
        std::size_t at = line;
        while (at < text.size() && blank(text[at])) ++at;
        if (at >= from && at + mark.size() <= text.size() && (text[at] | 0x20) == (mark[0] | 0x20) &&
            fnd::text::equalsIgnoringCase(text.substr(at, mark.size()), mark)) {
            std::size_t after = at + mark.size();
            while (after < text.size() && blank(text[after])) ++after;
            if (after == text.size() || lineEnd(text[after])) return at;
        }
        const auto end = std::find_if(text.begin() + std::ptrdiff_t(at), text.end(), lineEnd);
        if (end == text.end()) break;
        line = std::size_t(end - text.begin()) + 1;
    }
    return std::string_view::npos;
}

// The text cut at every END:VCARD line (the mark itself dropped).
std::vector<std::string_view> pieces(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t at; (at = findMarkLine(text, kCardEnd, start)) != std::string_view::npos; start = at + kCardEnd.size())
        out.push_back(text.substr(start, at - start));
    out.push_back(text.substr(start));
    return out;
}

// A piece is a card when it opens one, or (text written without the head) when it is longer
// than an empty card; what follows the last card is none.
bool isCard(std::string_view piece) {
    return piece.size() > kEmptyCardLength || findMarkLine(piece, kCardBegin, 0) != std::string_view::npos;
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

bool ABRecovery::opensWithUtf16Mark(std::string_view bytes) {
    return bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

ABRecoveryResult ABRecovery::ABRecoveryFromDataString(std::string_view text, ABRecoveryDelegate* delegate) {
    delegate_ = delegate;
    // Cards another program saved in UTF-16 are split once they are UTF-8: in their own bytes no
    // card ends, and the whole text would be one card of nothing.
    std::string converted;
    if (opensWithUtf16Mark(text)) {
        std::optional<std::string> utf8 = fnd::text::toUtf8FromLabel(text, "UTF-16");
        if (!utf8) {
            ABRecoveryResult none;
            none.total = -1;
            return none;
        }
        converted = std::move(*utf8);
        text = converted;
    }
    const int batch = CustomDevice::deviceSaveCount();
    std::shared_ptr<dev::AddressBook> book = dev::AddressBook::create();
    if (delegate_) delegate_->recover(*this, 0);
    ABRecoveryResult r;
    const std::vector<std::string_view> cards = pieces(text);
    r.total = std::int32_t(std::count_if(cards.begin(), cards.end(), isCard));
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
    std::int32_t cardIndex = 0;
    for (std::size_t k = 0; k < cards.size(); ++k) {
        if (isCard(cards[k])) {
            // Every card is read once; a card with no line besides its head gives no contact.
            // Every card counts once: one that is skipped counts as failed.
            const VCardDictionary card = formatter_.vCardStringToDictionary(cards[k]);
            switch (book && card.hasContent() ? ABRecoveryFromVcard(card, *book) : kFailed) {
            case kMerged: ++r.merged, ++unsavedMerged; break;
            case kAdded: ++r.added, ++unsavedAdded; break;
            case kUnchanged: ++r.unchanged; break;
            case kMissing: ++r.missing; break;
            default: ++r.failed; break;
            }
            if (delegate_) delegate_->parse(*this, cardIndex, r.total);
            ++cardIndex;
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
    return ABRecoveryFromVcard(formatter_.vCardStringToDictionary(card), book);
}

ABRecovery::Code ABRecovery::ABRecoveryFromVcard(const VCardDictionary& card, dev::AddressBook& book) {
    const dev::RecordID id = ABSearchFromVcard(card, book);
    if (id > 0) {
        std::optional<dev::Person> person = book.personWithRecordId(id);
        if (!person) return kMissing;
        if (!formatter_.mergeAddressBook(*person, card)) return kUnchanged;
        return book.updatePerson(*person) ? kMerged : kFailed;
    }
    // A card none of whose lines gave anything (unknown lines, values the reader could not take)
    // makes no contact: an empty one added would count as restored.
    const dev::Person person = formatter_.formateABRecordFromVcardString(card);
    if (person == dev::Person()) return kFailed;
    return book.addPerson(person) == dev::kRecordInvalidID ? kFailed : kAdded;
}

dev::RecordID ABRecovery::ABSearchFromVcard(std::string_view card, dev::AddressBook& book) {
    return ABSearchFromVcard(formatter_.vCardStringToDictionary(card), book);
}

dev::RecordID ABRecovery::ABSearchFromVcard(const VCardDictionary& card, dev::AddressBook& book) {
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
