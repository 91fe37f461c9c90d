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

}  // namespace fnd::text
