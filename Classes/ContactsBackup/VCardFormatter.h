#pragma once
// The address book as vCard 2.1 text: one card per person, every line ended by CR LF, every byte
// ASCII (values with other bytes are quoted-printable under ENCODING=QUOTED-PRINTABLE). This class
// writes a person's card, reads a card into its lines and into a new person, matches a card with
// a contact and merges a card's fields into one, and exports the whole book to a file.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ContactsBackup/VCardItem.h"
#include "Device/AddressBook.h"

class VCardFormatter;

// Export progress, once per person.
class VCardFormatterDelegate {
public:
    virtual ~VCardFormatterDelegate() = default;
    virtual void exportToPerson(VCardFormatter&, std::int32_t /*index*/, std::int32_t /*count*/) {}
};

// A card's lines by property (the trimmed lines, a group before the name dropped and the name in
// capitals; any case and any group are the same property): the lines of a single-valued
// property ("N:", "FN:", "NOTE:", "ORG:", "NICKNAME:", ...), of which the last counts, and every
// line of a listed one ("TEL:", "EMAIL:", "URL:", "ADR:", "TITLE:", "DATE:" which also takes
// X-ANNIVERSARY). It also knows the card's escapes (from its VERSION) and whether the card has
// any line besides its head.
class VCardDictionary {
public:
    // The last line of a single-valued property, or none.
    const std::string* single(std::string_view key) const;
    // The first line of a single-valued property, or none.
    const std::string* first(std::string_view key) const;
    const std::vector<std::string>& list(std::string_view key) const;
    void setSingle(std::string_view key, std::string line);
    void add(std::string_view key, std::string line);

    // vCard 3.0 and 4.0 escapes from VERSION:3.0 or later on; vCard 2.1 without a VERSION line.
    VCardEscapes escapes() const;
    // Some line besides BEGIN:VCARD and VERSION, known or not.
    bool hasContent() const { return hasContent_; }
    void setHasContent() { hasContent_ = true; }

private:
    std::map<std::string, std::vector<std::string>, std::less<>> singles_;
    std::map<std::string, std::vector<std::string>, std::less<>> lists_;
    bool hasContent_ = false;
};

class VCardFormatter {
public:
    // ---- writing
    // The person's card; every card has the head, an N line and the end.
    static std::string formateVcardFromABRecordRef(const dev::Person& person);
    // ";" as "\;".
    static std::string replaceString(std::string_view text);
    // Appends every person's card (those longer than an empty card) to the file, which is made
    // when missing. The number of persons in the book; 0 when the file or the book cannot be opened.
    static std::int32_t serializeAddressBook(const std::string& path, VCardFormatterDelegate* delegate);
    // Persons in the book; 0 when it cannot be opened.
    static std::int32_t count();

    // ---- reading
    // The content lines of vCard text, trimmed: a line ends at CR LF, CR or LF unless a "="
    // before it makes that a soft break (in a quoted-printable line, or a vCard 2.1 line that is
    // not base64), or a blank after it folds the line (the line end and that blank are dropped);
    // the last line needs no end.
    static std::vector<std::string> vCardLines(std::string_view text);
    VCardDictionary vCardStringToDictionary(std::string_view card) const;
    // The first N line, or nothing.
    std::optional<std::string> vCardNString(std::string_view card) const;
    // Every TEL line.
    std::vector<std::string> vCardTelArray(std::string_view card) const;
    // Digits, ASCII letters, "#", "*", "+" and "?" of the text, at most 63.
    static std::string PhoneNumberFormat(std::string_view text);

    // ---- building
    // A new person (not in any book) from one card, or from the card read once.
    dev::Person formateABRecordFromVcardString(std::string_view card) const;
    dev::Person formateABRecordFromVcardString(const VCardDictionary& card) const;
    // The lines' values are read with the card's escapes.
    void parseTel(const std::vector<std::string>& lines, dev::Person& person, VCardEscapes escapes) const;
    void parseAddr(const std::vector<std::string>& lines, dev::Person& person, VCardEscapes escapes) const;
    void parseUrl(const std::vector<std::string>& lines, dev::Person& person, VCardEscapes escapes) const;
    void parseMail(const std::vector<std::string>& lines, dev::Person& person, VCardEscapes escapes) const;
    void parseDate(const std::vector<std::string>& lines, dev::Person& person) const;

    // ---- matching and merging
    // Middle name (only when middle, first and last are all Chinese), first name, last name, each
    // trimmed, absent parts left out.
    static std::string getAddressBookNameKey(const dev::Person& person);
    // The same from the card's first N line (the card as text, or read once).
    std::string getAddressBookNameKeyFromVcardString(std::string_view card) const;
    std::string getAddressBookNameKeyFromVcardString(const VCardDictionary& card) const;
    // Some phone of the person equals some TEL of the card once both are normalised; a person
    // without phones matches a card without TEL lines.
    bool isSameAddressBookRecoder(std::string_view card, const dev::Person& person) const;
    bool isSameAddressBookRecoder(const VCardDictionary& card, const dev::Person& person) const;
    // Adds what the card has and the person lacks (web addresses, addresses, phones, e-mail
    // addresses, note, organisation, job title, dates); true when the person changed.
    bool mergeAddressBook(dev::Person& person, std::string_view card) const;
    bool mergeAddressBook(dev::Person& person, const VCardDictionary& card) const;
    // The lines' values are read with the card's escapes.
    bool mergeUrl(dev::Person& person, const std::vector<std::string>& lines, VCardEscapes escapes) const;
    bool mergeAddr(dev::Person& person, const std::vector<std::string>& lines, VCardEscapes escapes) const;
    bool mergeTel(dev::Person& person, const std::vector<std::string>& lines, VCardEscapes escapes) const;
    bool mergeEmail(dev::Person& person, const std::vector<std::string>& lines, VCardEscapes escapes) const;
    bool mergeDate(dev::Person& person, const std::vector<std::string>& lines) const;
    bool mergeNote(dev::Person& person, std::string_view line, VCardEscapes escapes) const;
    bool mergeOrg(dev::Person& person, std::string_view line, VCardEscapes escapes) const;
    bool mergeTitle(dev::Person& person, std::string_view line, VCardEscapes escapes) const;
    bool mergeIM(dev::Person&, const std::vector<std::string>&) const { return true; }
    bool mergeRelate(dev::Person&, const std::vector<std::string>&) const { return true; }
    // Removes every person and saves; true when the save succeeded.
    static bool purgeAddressBook();
};
