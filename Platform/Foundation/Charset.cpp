#include "Foundation/Charset.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <memory>
#include <unordered_map>

#include "Foundation/Text.h"

namespace fnd::text {

namespace {
// A converter from the set to UTF-8, kept open for the thread's life: iconv_open loads the set's
// module and iconv_close unloads it once a few others were closed, so a reader that tries several
// sets on each text (the scanner) would load them again every time, at hundreds of microseconds a
// text. The names come from outside too, in any spelling iconv takes: a few dozen are kept at most.
// -1 for a set iconv does not know.
iconv_t converterFrom(const std::string& charset) {
    struct Converters {
        std::unordered_map<std::string, iconv_t> open;
        void closeAll() {
            for (const auto& [name, cd] : open) iconv_close(cd);
            open.clear();
        }
        ~Converters() { closeAll(); }
    };
    thread_local Converters converters;
    if (const auto found = converters.open.find(charset); found != converters.open.end()) return found->second;
    const iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == iconv_t(-1)) return cd;
    if (converters.open.size() >= 32) converters.closeAll();
    converters.open.emplace(charset, cd);
    return cd;
}
}  // namespace

std::optional<std::string> toUtf8FromCharset(std::string_view bytes, const std::string& charset) {
    // The name often comes from outside (a card's CHARSET): only a plain set name reaches iconv,
    // never its "//" options or a path.
    const bool plainName = !charset.empty() && charset.size() <= 40 && std::all_of(charset.begin(), charset.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == ':';
    });
    if (!plainName) return std::nullopt;
    const iconv_t cd = converterFrom(charset);
    if (cd == iconv_t(-1)) return std::nullopt;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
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
    if (!ok || !isValidUtf8(out)) return std::nullopt;
    return out;
}

std::string detectCharset(std::string_view bytes) {
    // One detector a thread, reset for each text: a new one builds its forty-odd probers, which
    // costs more than a short text's detection.
    thread_local const std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(uchardet_new(), &uchardet_delete);
    if (!detector) return {};
    uchardet_reset(detector.get());
    if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    std::string charset = name ? name : "";
    if (charset == "SHIFT_JIS") return "CP932";
    if (charset == "EUC-KR") return "CP949";
    return charset;
}

bool isMultiByteCharset(std::string_view charset) {
    static constexpr std::string_view kSets[] = {"UTF-8",  "UTF-16",      "UTF-32",      "GB18030",     "BIG5",       "EUC-TW",
                                                 "CP932",  "EUC-JP",      "CP949",       "UHC",         "ISO-2022-JP", "ISO-2022-KR",
                                                 "ISO-2022-CN", "HZ-GB-2312"};
    return std::find(std::begin(kSets), std::end(kSets), charset) != std::end(kSets);
}

}  // namespace fnd::text
