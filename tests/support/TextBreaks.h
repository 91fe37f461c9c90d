#pragma once
// For tests of text that wraps: the text with a newline wherever the layout breaks its lines, and
// how many pixels two pictures differ in. A wrapped text must look exactly as that text broken by
// hand: a break inside a word then adds nothing (no hyphen) and loses nothing.
#include <string>
#include <string_view>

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
inline std::string linesWithPunctuationAtTheirEdges(const std::string& broken) {
    static constexpr std::string_view closing[] = {"、", "。", "，", "．", "：", "；", "？", "！", ",", ".", ":", ";", "?", "!",
                                                   "”", "’", "」", "』", "）", "］", "｝", "》", "〉", "】", "〕", ")", "]", "}", "·", "・"};
    static constexpr std::string_view opening[] = {"“", "‘", "「", "『", "（", "［", "｛", "《", "〈", "【", "〔", "(", "[", "{"};
    std::string out;
    std::size_t start = 0;
    while (start <= broken.size()) {
        std::size_t end = broken.find('\n', start);
        if (end == std::string::npos) end = broken.size();
        const std::string_view line(broken.data() + start, end - start);
        bool wrong = false;
        for (std::string_view c : closing) wrong = wrong || line.starts_with(c);
        for (std::string_view o : opening) wrong = wrong || line.ends_with(o);
        if (wrong) out += std::string(line) + "\n";
        start = end + 1;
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
