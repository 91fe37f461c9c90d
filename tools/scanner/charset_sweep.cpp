// Reads UTF-8 words, one a line, writes each in the character set named (those the set holds) and
// prints, a line each, the word as that set reads it back, what the scanner reads of its bytes in
// a byte-mode code without an ECI, and two marks, 1 or 0, of that reading: whether it shows a C1
// control, and whether it puts a CJK character or half-width kana inside a Latin word; tab
// between. charset-sweep.sh compiles it against one revision's decoder at a time.
#include <ZXing/Content.h>
#include <iconv.h>

#include <clocale>
#include <cstdio>
#include <cwctype>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Text.h"
#include "Scanner/YKQRDecoder.h"

namespace {
std::optional<std::string> convert(iconv_t cd, const std::string& in) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 4 + 8, '\0');
    char* from = const_cast<char*>(in.data());
    char* to = out.data();
    std::size_t fromLeft = in.size(), toLeft = out.size();
    if (iconv(cd, &from, &fromLeft, &to, &toLeft) == std::size_t(-1) || iconv(cd, nullptr, nullptr, &to, &toLeft) == std::size_t(-1))
        return std::nullopt;
    out.resize(out.size() - toLeft);
    return out;
}

bool latinLetter(char32_t c) { return (c | 0x20) - 'a' < 26u || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7); }

bool cjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           c >= 0x20000;
}

// A CJK character with Latin letters right before and after it, or one standing alone (no CJK
// character beside it) beside a small Latin letter and no digit ("3个apple" is Chinese).
bool cjkInsideLatin(const std::string& utf8) {
    const std::vector<char32_t> t = fnd::text::codePoints(utf8);
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!cjk(t[i])) continue;
        const char32_t before = i > 0 ? t[i - 1] : 0, after = i + 1 < t.size() ? t[i + 1] : 0;
        if (latinLetter(before) && latinLetter(after)) return true;
        const auto small = [](char32_t c) { return latinLetter(c) && std::iswlower(wint_t(c)); };
        const auto digit = [](char32_t c) { return c >= '0' && c <= '9'; };
        if (!cjk(before) && !cjk(after) && ((small(before) && !digit(after)) || (small(after) && !digit(before)))) return true;
    }
    return false;
}

// What the scanner reads of byte-mode bytes without an ECI, by the revision's decoder: one that
// reads UTF-8 and other bytes by one call, or else as its frame handling did.
template <typename Decoder>
std::string scannerText(const std::string& bytes, const std::string& decoder) {
    if constexpr (requires { Decoder::textOfByteMode(bytes, decoder); }) {
        return Decoder::textOfByteMode(bytes, decoder);
    } else {
        const bool plain = fnd::text::isAscii(bytes) ? bytes.find('\x1b') == std::string::npos : fnd::text::isValidUtf8(bytes);
        return plain ? decoder : Decoder::textOfUnmarkedBytes(bytes, decoder);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: charset_sweep CHARSET < words\n");
        return 2;
    }
    const iconv_t to = iconv_open(argv[1], "UTF-8"), back = iconv_open("UTF-8", argv[1]);
    if (to == iconv_t(-1) || back == iconv_t(-1)) {
        std::fprintf(stderr, "charset_sweep: iconv has no %s\n", argv[1]);
        return 2;
    }
    std::setlocale(LC_CTYPE, "C.UTF-8");  // for iswlower
    std::ios::sync_with_stdio(false);
    std::string word;
    while (std::getline(std::cin, word)) {
        const auto bytes = convert(to, word);
        if (!bytes || bytes->find('\n') != std::string::npos) continue;
        const auto written = convert(back, *bytes);
        if (!written) continue;
        // What the decoder library hands the scanner: the bytes, and its own reading of them.
        const std::string decoder = ZXing::Content(ZXing::ByteArray(*bytes), {'Q', '1'}).utf8();
        const std::string read = scannerText<YKQRDecoder>(*bytes, decoder);
        std::cout << *written << '\t' << read << '\t' << fnd::text::anyInRange(read, 0x80, 0x9F) << '\t' << cjkInsideLatin(read) << '\n';
    }
    return 0;
}
