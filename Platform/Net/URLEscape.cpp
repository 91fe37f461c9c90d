#include "Net/URLEscape.h"

#include "Foundation/Text.h"

namespace net {

namespace {
bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool isURLPunctuation(unsigned char c) {
    switch (c) {
    case ':': case '/': case '?': case '#': case '[': case ']': case '@': case '!': case '$': case '&':
    case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
        return true;
    default:
        return false;
    }
}

template <typename Keep>
std::string escape(std::string_view text, Keep keep) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (keep(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out += fnd::text::hex(&c, 1, true);
        }
    }
    return out;
}
}  // namespace

std::string addingPercentEscapes(std::string_view text) {
    return escape(text, [](unsigned char c) { return isUnreserved(c) || isURLPunctuation(c); });
}

std::string percentEscapeComponent(std::string_view text) { return escape(text, isUnreserved); }

std::optional<std::string> removingPercentEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = fnd::text::hexDigitValue(text[i + 1]), lo = fnd::text::hexDigitValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

}  // namespace net
