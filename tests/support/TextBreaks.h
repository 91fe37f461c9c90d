#pragma once
// For tests of text that wraps: the text with a newline wherever the layout breaks its lines, and
// how many pixels two pictures differ in. A wrapped text must look exactly as that text broken by
// hand: a break inside a word then adds nothing (no hyphen) and loses nothing.
#include <cctype>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "UI/Image.h"
#include "UI/Text.h"

inline std::string brokenByHand(const std::string& text, const ui::Font& font, double width, int lines,
                                ui::LineBreakMode mode, int* lineCount = nullptr) {
    auto continuation = [&](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    std::string out;
    double lineY = -1;
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (continuation(i)) continue;
        std::size_t n = 1;
        while (i + n < text.size() && continuation(i + n)) ++n;
        const auto rects = ui::rectsForTextRange(text, font, width, lines, mode, ui::TextAlignment::Left, i, n);
        if (!rects.empty() && rects[0].y() != lineY) {
            if (lineY >= 0) out += '\n';
            lineY = rects[0].y();
            ++count;
        }
        out += text.substr(i, n);
    }
    if (lineCount) *lineCount = count;
    return out;
}

// The lines of a text broken by hand (as brokenByHand gives it) that start with closing punctuation
// (a point such as 。，、；：？！, a closing quote or bracket, a middle dot) or end with opening
// punctuation, one a line; empty when there are none.
//
// With `fitsOneLine`, a line may still start or end so inside a run of marks that cannot be kept on
// one line: the marks with what they hold together (a closing mark the character before it, an
// opening mark the one after it, and with `byWord` the whole English word), for which
// `fitsOneLine` says false.
inline std::string linesWithPunctuationAtTheirEdges(const std::string& broken,
                                                    const std::function<bool(const std::string&)>& fitsOneLine = {},
                                                    bool byWord = false) {
    static constexpr std::u32string_view closing = U"、。，．：；？！,.:;?!”’」』）］｝》〉】〕)]}·・";
    static constexpr std::u32string_view opening = U"“‘「『（［｛《〈【〔([{";
    auto isClosing = [](char32_t c) { return closing.find(c) != std::u32string_view::npos; };
    auto isOpening = [](char32_t c) { return opening.find(c) != std::u32string_view::npos; };
    auto isMark = [&](char32_t c) { return isClosing(c) || isOpening(c); };
    auto isLetter = [](char32_t c) { return c < 0x80 && std::isalnum(int(c)); };
    // The text as characters, each with the UTF-8 it came from, and where its lines start.
    std::vector<char32_t> chars;
    std::vector<std::string> bytes;
    std::vector<std::size_t> lineStarts{0};
    for (std::size_t i = 0; i < broken.size();) {
        if (broken[i] == '\n') {
            lineStarts.push_back(chars.size()), ++i;
            continue;
        }
        const unsigned char lead = static_cast<unsigned char>(broken[i]);
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? lead : lead & (0xFF >> (n + 1));
        for (std::size_t k = 1; k < n && i + k < broken.size(); ++k) c = (c << 6) | (broken[i + k] & 0x3F);
        chars.push_back(c);
        bytes.push_back(broken.substr(i, n));
        i += n;
    }
    lineStarts.push_back(chars.size());
    // Whether the characters on either side of boundary k (before character k) are held together.
    auto held = [&](std::size_t k) {
        return isClosing(chars[k]) || isOpening(chars[k - 1]) || (byWord && isLetter(chars[k - 1]) && isLetter(chars[k]));
    };
    auto mayBreak = [&](std::size_t k) {
        if (!fitsOneLine || !isMark(chars[k - 1]) || !isMark(chars[k])) return false;
        std::size_t first = k - 1, last = k;
        while (first > 0 && held(first)) --first;
        while (last + 1 < chars.size() && held(last + 1)) ++last;
        std::string stretch;
        for (std::size_t i = first; i <= last; ++i) stretch += bytes[i];
        return !fitsOneLine(stretch);
    };
    std::string out;
    for (std::size_t l = 0; l + 1 < lineStarts.size(); ++l) {
        const std::size_t start = lineStarts[l], end = lineStarts[l + 1];
        if (start == end) continue;
        const bool startsWrong = isClosing(chars[start]) && !(start > 0 && mayBreak(start));
        const bool endsWrong = isOpening(chars[end - 1]) && !(end < chars.size() && mayBreak(end));
        if (!startsWrong && !endsWrong) continue;
        for (std::size_t i = start; i < end; ++i) out += bytes[i];
        out += "\n";
    }
    return out;
}

inline int differingPixels(const ui::Image& a, const ui::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return -1;
    int n = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x) n += a.pixelAt(x, y) != b.pixelAt(x, y);
    return n;
}
