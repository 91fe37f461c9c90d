#pragma once
// The text layer of vCard 2.1 as the contacts backup writes it: quoted-printable encoding and
// decoding, the parameters that name a value's label, and dates.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Value.h"

struct VCardLabel;

// Quoted-printable form of `size` bytes into `out` (room for three bytes per input byte and a
// soft break per 71 columns: 4 × size + 3 is always enough). Bytes below 0x21, above 0x7E and "="
// become "=XX"; a tab stays literal unless it ends the text; a line reaching 71 columns gets the
// soft break "=\r\n". `escaped` tells whether any byte was escaped. The bytes written.
std::size_t quotedPrintableEncode(const std::uint8_t* in, std::size_t size, char* out, bool* escaped);

class VCard {
public:
    // The quoted-printable form of the text's UTF-8 bytes; `isRealQuoted` tells whether any byte
    // was escaped.
    static std::string quotatedPrintableString(std::string_view text, bool* isRealQuoted);
    // Soft line breaks ("=" at a line's end, CR LF or LF alone) removed.
    static std::string removeSoftLineBreaks(std::string_view text);
    // A quoted-printable value decoded: soft breaks removed (also one that ends the value),
    // "=XX" turned into its byte (an "=" without two hexadecimal digits stays as it is), the bytes
    // read as UTF-8; "unknown" when they are not UTF-8.
    static std::string utf8Decode(std::string_view text);
    // A value of a line with this label as text: soft line breaks removed, quoted-printable
    // decoded when the label says so, then, whatever its bytes, read in the label's CHARSET as
    // other programs name sets (see fnd::text::encodingForLabel): Shift_JIS, Big5, GBK,
    // ks_c_5601-1987, ISO-2022-JP, UTF-16, ...; ASCII text under a name no table knows stays as it
    // is; without a CHARSET the bytes must be UTF-8. Nothing when the bytes are not valid in their
    // set or the set is unknown.
    static std::optional<std::string> decodedText(std::string_view text, const VCardLabel& label);
    // The same, "unknown" when the bytes are not valid in their set.
    static std::string decodedValue(std::string_view text, const VCardLabel& label);
    // The label carries ENCODING=QUOTED-PRINTABLE, or the bare QUOTED-PRINTABLE of vCard 2.1 (any case).
    static bool isQuatedPrintable(const VCardLabel& label);
    // The label carries a base64 encoding (ENCODING=BASE64 or B, or a bare BASE64).
    static bool isBinary(const VCardLabel& label);

    // Labels come from the type words of a line (bare parameters and TYPE values, any case).
    // The address-book label of an e-mail, address or URL line: the first HOME or WORK word,
    // else other.
    static std::string labelCategory(const VCardLabel& label);
    // Of a phone line: a FAX word gives the home fax label beside HOME and the work fax label
    // otherwise; else the first word that names a label: X-iPhone, MAIN, CELL, PAGER, HOME, WORK,
    // OTHER; none is other.
    static std::string telLabelCategory(const VCardLabel& label);
    // Of a date line: ANNIVERSARY before any OTHER gives the anniversary label, else other.
    static std::string dateLabelCategory(const VCardLabel& label);
    // "yyyyMMdd" as midnight in the device's zone; nothing for any other text.
    static std::optional<fnd::Date> dateFromVCardDateString(std::string_view text);
    // The date's day in the device's zone as "yyyyMMdd".
    static std::string dateString(fnd::Date date);

    static bool isHexChar(char c);
    // A text of "=XX" triples read into bytes (up to the first that is not one); other texts
    // come back unchanged.
    static std::string quotatedDecode(std::string_view text);
    // The text's UTF-8 bytes outside letters and digits as "=XX".
    static std::string utf8EncodeForVcard(std::string_view text);
};
