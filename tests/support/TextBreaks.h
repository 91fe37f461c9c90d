#pragma once
// For tests of text that wraps: the text with a newline wherever the layout breaks its lines, and
// how many pixels two pictures differ in. A wrapped text must look exactly as that text broken by
// hand: a break inside a word then adds nothing (no hyphen) and loses nothing.
#include <string>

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

inline int differingPixels(const ui::Image& a, const ui::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return -1;
    int n = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x) n += a.pixelAt(x, y) != b.pixelAt(x, y);
    return n;
}
