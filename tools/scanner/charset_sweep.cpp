// Reads UTF-8 words, one a line, writes each in the character set named (those the set holds) and
// prints, a line each, the word as that set reads it back and what the scanner reads of its bytes
// in a byte-mode code without an ECI, tab between. charset-sweep.sh compiles it against one
// revision's decoder at a time.
#include <ZXing/Content.h>
#include <iconv.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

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
    std::ios::sync_with_stdio(false);
    std::string word;
    while (std::getline(std::cin, word)) {
        const auto bytes = convert(to, word);
        if (!bytes || bytes->find('\n') != std::string::npos) continue;
        const auto written = convert(back, *bytes);
        if (!written) continue;
        // What the decoder library hands the scanner: the bytes, and its own reading of them.
        const std::string decoder = ZXing::Content(ZXing::ByteArray(*bytes), {'Q', '1'}).utf8();
        const bool plain = fnd::text::isAscii(*bytes) ? bytes->find('\x1b') == std::string::npos : fnd::text::isValidUtf8(*bytes);
        std::cout << *written << '\t' << (plain ? decoder : YKQRDecoder::textOfUnmarkedBytes(*bytes, decoder)) << '\n';
    }
    return 0;
}
