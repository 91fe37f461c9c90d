#include "Net/URL.h"

#include <cctype>
#include <cstring>

namespace net {
namespace {

bool allowed(char c) {
    if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) return true;
    return c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr;
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::optional<URL> URL::withString(std::string_view text) {
    bool fragment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!allowed(c)) return std::nullopt;
        if (c == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))) return std::nullopt;
        if (c == '#') {
            if (fragment) return std::nullopt;
            fragment = true;
        }
    }
    return URL(std::string(text));
}

std::string URL::scheme() const {
    const auto colon = text_.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text_[0]))) return {};
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = text_[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    }
    return text_.substr(0, colon);
}

}  // namespace net
