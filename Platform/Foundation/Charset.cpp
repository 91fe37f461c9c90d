#include "Foundation/Charset.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include <iconv.h>

#include "Foundation/Text.h"

namespace fnd::text {

std::optional<std::string> toUtf8FromCharset(std::string_view bytes, const std::string& charset) {
    // The name often comes from outside (a card's CHARSET): only a plain set name reaches iconv,
    // never its "//" options or a path.
    const bool plainName = !charset.empty() && charset.size() <= 40 && std::all_of(charset.begin(), charset.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == ':';
    });
    if (!plainName) return std::nullopt;
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == iconv_t(-1)) return std::nullopt;
    std::string out;
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[1024];
    bool ok = true;
    // The final call with no input flushes a stateful set's shift back to its initial state.
    for (bool flushing = false;;) {
        char* to = buffer;
        std::size_t toLeft = sizeof buffer;
        const std::size_t r = flushing ? iconv(cd, nullptr, nullptr, &to, &toLeft) : iconv(cd, &in, &inLeft, &to, &toLeft);
        out.append(buffer, std::size_t(to - buffer));
        if (r == std::size_t(-1) && errno == E2BIG) continue;
        if (r == std::size_t(-1)) {
            ok = false;  // an invalid or cut-off sequence
            break;
        }
        if (flushing) break;
        flushing = true;
    }
    iconv_close(cd);
    if (!ok || !isValidUtf8(out)) return std::nullopt;
    return out;
}

}  // namespace fnd::text
