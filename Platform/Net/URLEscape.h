#pragma once
// The percent-escaping variants the app uses.
#include <optional>
#include <string>
#include <string_view>

namespace net {

// Escapes, as %XX of their UTF-8 bytes, the characters that may not stand in a URL (spaces, "%",
// quotes, non-ASCII text ...) and leaves the URL's own punctuation ("/", "?", "&", "=", "+", ":",
// "#" ...) as it is: for turning a whole address text into a URL.
std::string addingPercentEscapes(std::string_view text);
// Escapes everything except letters, digits and "-", ".", "_", "~": for one query or form value.
std::string percentEscapeComponent(std::string_view text);
// Decodes %XX escapes; null on a broken escape. "+" stays "+".
std::optional<std::string> removingPercentEscapes(std::string_view text);

}  // namespace net
