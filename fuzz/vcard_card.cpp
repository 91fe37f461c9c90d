// Contacts backup text through the card reader and writer alone, with no address book: read as
// one card into a person, written, and the written card read and written again. The writer writes
// ASCII, and what it wrote reads back as the same person, so a card it wrote comes out of a
// restore unchanged. (fuzz/vcard restores the same seeds into a book on disk, far more slowly.)
// Two limits are not compared: vCard 2.1 escapes only ";", so a value whose backslash stands
// before a separator cannot be written as itself, and a byte-order mark that opens a value is
// dropped once it is read from the UTF-8 the writer declares.
#include <string>

#include "ContactsBackup/VCardFormatter.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(vcard_card) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const VCardFormatter formatter;
    const VCardDictionary card = formatter.vCardStringToDictionary(text);
    const dev::Person built = formatter.formateABRecordFromVcardString(card);
    formatter.getAddressBookNameKeyFromVcardString(card);
    const std::string written = VCardFormatter::formateVcardFromABRecordRef(built);
    for (char c : written)
        if (static_cast<unsigned char>(c) > 0x7F) __builtin_trap();
    const dev::Person again = formatter.formateABRecordFromVcardString(written);
    const std::string rewritten = VCardFormatter::formateVcardFromABRecordRef(again);
    if (written.find('\\') != std::string::npos || written.find("=EF=BB=BF") != std::string::npos) return 0;
    if (rewritten != written) __builtin_trap();
    if (VCardFormatter::getAddressBookNameKey(again) != VCardFormatter::getAddressBookNameKey(built)) __builtin_trap();
    return 0;
}
