#pragma once
// Text in other character sets than UTF-8, as cards and codes from other programs carry it.
#include <optional>
#include <string>
#include <string_view>

namespace fnd::text {

// Bytes in the named character set ("Shift_JIS", "windows-1252", "GB18030", ... as iconv names
// them) as UTF-8; none when the set is unknown, its name is not a plain name (letters, digits,
// "-", "_", ".", ":"), or the bytes are not valid in it. ISO-2022-CN and ISO-2022-CN-EXT (by any
// of iconv's names for them) are read here, every designation where it stands, and a shift to no
// designated set, a line end inside a shifted run or an escape the set does not have is invalid.
std::optional<std::string> toUtf8FromCharset(std::string_view bytes, const std::string& charset);

// The encoding a label names as the WHATWG Encoding Standard reads labels (any case, ASCII white
// space around it ignored), by the name iconv converts it with: "ks_c_5601-1987" and "EUC-KR" are
// "CP949", "GB2312", "GBK" and "x-gbk" "GB18030", "Big5" "BIG5-HKSCS", "latin1" "WINDOWS-1252",
// "unicode-1-1-utf-8" "UTF-8", "utf-16" and "ucs-2" "UTF-16LE" (toUtf8FromLabel reads UTF-16 in
// the order its bytes show). The Shift_JIS labels give CP932,
// the standard's own reading of them, which keeps 0x5C the backslash and 0x7E the tilde. Unlike
// the standard, which reads them as no text for pages' sake, the mail sets ISO-2022-KR,
// ISO-2022-CN, ISO-2022-CN-EXT and HZ-GB-2312 ("HZ-GB-2312", which iconv lacks, is converted by
// toUtf8FromLabel) are read: the labels are those of cards, whose text hides no markup. None for a
// label the standard does not know, or one of no text ("replacement", "x-user-defined").
std::optional<std::string_view> encodingForLabel(std::string_view label);

// Bytes labelled with a character set name (a card's CHARSET) as UTF-8: the
// label read by encodingForLabel, and one the standard does not know by iconv's own name for it
// ("UTF-32", "UTF-7", "CP936", ...). A byte-order mark at the start of UTF-16 sets the byte order
// whatever the label says, and any byte-order mark of the set is dropped. Without a mark, UTF-16
// under a label that names no order ("UTF-16", "ucs-2", "unicode", ...) is read in the order its
// bytes show (ASCII characters with their zero byte first or second, or bytes valid in one order
// only), else big-endian for "UTF-16" as RFC 2781 says and little-endian for the others as the
// standard reads them. None when neither knows the label, it is one of no text, or the bytes are
// not valid in the set.
std::optional<std::string> toUtf8FromLabel(std::string_view bytes, std::string_view label);

// True when the label names a set, in the standard (also one of no text) or to iconv.
bool isKnownCharsetLabel(std::string_view label);

// The character set libuchardet takes the bytes to be in, by the name iconv reads it with
// ("GB18030", "BIG5", "EUC-JP", "UHC", "WINDOWS-1252", ...); Shift_JIS and EUC-KR come back as
// their Windows supersets CP932 and CP949, which keep ASCII's backslash and tilde and read every
// byte of the standard sets alike. Empty when the detector cannot tell, as it often cannot on a
// text of a few characters.
std::string detectCharset(std::string_view bytes);

// True for the sets among the detector's answers in which a character may take several bytes
// (UTF-8, -16, -32 and the Chinese, Japanese and Korean sets). The detector names these only on
// evidence of their byte sequences; its single-byte answers are a best guess even on a few bytes.
bool isMultiByteCharset(std::string_view charset);

}  // namespace fnd::text
