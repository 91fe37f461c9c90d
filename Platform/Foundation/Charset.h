#pragma once
// Text in other character sets than UTF-8, as cards and codes from other programs carry it.
#include <optional>
#include <string>
#include <string_view>

namespace fnd::text {

// Bytes in the named character set ("Shift_JIS", "windows-1252", "GB18030", ... as iconv names
// them) as UTF-8; none when the set is unknown, its name is not a plain name (letters, digits,
// "-", "_", ".", ":"), or the bytes are not valid in it.
std::optional<std::string> toUtf8FromCharset(std::string_view bytes, const std::string& charset);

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
