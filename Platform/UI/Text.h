#pragma once
// Text measurement and layout shared by labels, buttons, text fields and the painter. One font map
// of our own, without hinting, keeps sizes identical from run to run and machine to machine.
#include <string>
#include <vector>

#include "UI/Font.h"
#include "UI/Geometry.h"

namespace ui {

enum class LineBreakMode { WordWrap, CharacterWrap, Clip, HeadTruncation, TailTruncation, MiddleTruncation };
enum class TextAlignment { Left, Center, Right };

// Size of the text on one line, without wrapping.
Size sizeWithFont(const std::string& text, const Font& font);
// Size of the text laid out within `constrained` (width 0 or less: unlimited) by `mode`; only whole
// lines that fit the height are counted (at least one). Results are rounded up, as the phone does.
Size sizeWithFont(const std::string& text, const Font& font, Size constrained,
                  LineBreakMode mode = LineBreakMode::WordWrap);
// Size within a width, one line or `numberOfLines` lines (0: any number).
Size sizeWithFont(const std::string& text, const Font& font, double width, int numberOfLines,
                  LineBreakMode mode);
// The boxes the bytes [start, start + length) of the text take when it is laid out within the width
// (0 or less: one line) in lines as given, one a line they fall on, from the text's top-left.
std::vector<Rect> rectsForTextRange(const std::string& text, const Font& font, double width, int numberOfLines,
                                    LineBreakMode mode, TextAlignment alignment, std::size_t start, std::size_t length);
// Largest font size from `font`'s size down to `minimumSize` at which the text fits `width` on one
// line (the label's and text field's adjust-to-fit).
double fittingFontSize(const std::string& text, const Font& font, double width, double minimumSize);

}  // namespace ui
